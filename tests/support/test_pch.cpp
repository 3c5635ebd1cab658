// The unit that precompiles GoogleTest's header for every suite.
