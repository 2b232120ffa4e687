// The coverage build's _exit: a film's worker process ends with _exit, which must not run the
// renderer's exit handlers nor flush the buffers it shares with it, and so would end without
// writing the counts it made. Linked with --wrap=_exit, this writes them first.
extern "C" void __gcov_dump();
extern "C" [[noreturn]] void __real__exit(int status);

extern "C" [[noreturn]] void __wrap__exit(int status) {
  __gcov_dump();
  __real__exit(status);
}
