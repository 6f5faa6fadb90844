# Empty compiler generated dependencies file for kvlwk3_core.
# This may be replaced when dependencies are built.
