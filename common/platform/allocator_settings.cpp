// Settings that the jemalloc allocator reads when it starts; linked into the
// programs only when they are built with jemalloc. Transparent huge pages
// for all its memory: loading a large project makes millions of small
// records, and on huge pages they cost a page fault per 2 MiB instead of
// one per 4 KiB. One arena for all threads: the threads' caches keep them
// apart enough, and memory one thread frees serves the others.

extern "C" {
// jemalloc's name for its settings text, which it looks up at start-up.
extern const char* const malloc_conf;
const char* const malloc_conf = "thp:always,metadata_thp:auto,narenas:1";
}
