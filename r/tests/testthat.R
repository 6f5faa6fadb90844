library(testthat)
library(kvlwk3db)

test_check("kvlwk3db")
