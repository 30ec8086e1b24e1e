# The tests that run under Windows (under Wine when cross-built): the file
# layer's Windows calls.
