file(REMOVE_RECURSE
  "lib/libkvlwk3db.pdb"
  "lib/libkvlwk3db.so"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/kvlwk3db.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
