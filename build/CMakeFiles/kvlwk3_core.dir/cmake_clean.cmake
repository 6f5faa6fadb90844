file(REMOVE_RECURSE
  "CMakeFiles/kvlwk3_core.dir/engine/entry.cpp.o"
  "CMakeFiles/kvlwk3_core.dir/engine/entry.cpp.o.d"
  "CMakeFiles/kvlwk3_core.dir/engine/module_records.cpp.o"
  "CMakeFiles/kvlwk3_core.dir/engine/module_records.cpp.o.d"
  "CMakeFiles/kvlwk3_core.dir/engine/registration.cpp.o"
  "CMakeFiles/kvlwk3_core.dir/engine/registration.cpp.o.d"
  "CMakeFiles/kvlwk3_core.dir/engine/text/fixed_width.cpp.o"
  "CMakeFiles/kvlwk3_core.dir/engine/text/fixed_width.cpp.o.d"
  "CMakeFiles/kvlwk3_core.dir/target/control_block.cpp.o"
  "CMakeFiles/kvlwk3_core.dir/target/control_block.cpp.o.d"
  "CMakeFiles/kvlwk3_core.dir/target/stub_assign.cpp.o"
  "CMakeFiles/kvlwk3_core.dir/target/stub_assign.cpp.o.d"
  "CMakeFiles/kvlwk3_core.dir/wk3/stub_methods.cpp.o"
  "CMakeFiles/kvlwk3_core.dir/wk3/stub_methods.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/kvlwk3_core.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
