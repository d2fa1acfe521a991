// Compiles the tests' precompiled header (tests/testpch.h) once for every
// test binary.
