// Sanitizer builds only: keep shared libraries loaded until the process ends, so the
// leak checker can name the module of what the GL driver keeps for its lifetime (Mesa
// loads its driver with dlopen and unloads it at shutdown), and tests/lsan.supp can
// suppress those by library name instead of hiding leaks in our own code.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int dlclose(void*) {
    return 0;
}
#endif
