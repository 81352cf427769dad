/* A tiny loadable library for the module loader's tests. */
int TestModuleAnswer(void) { return 42; }
