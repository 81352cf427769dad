// The chat library's TLS layer makes fresh credentials whenever a connection
// ends and never frees them; the leak checker is told to pass over what the
// TLS libraries allocate (nothing of ours calls them directly).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgnutls.so\nleak:libtasn1.so\n";
}
