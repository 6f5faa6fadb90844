# Empty compiler generated dependencies file for kvlwk3db.
# This may be replaced when dependencies are built.
