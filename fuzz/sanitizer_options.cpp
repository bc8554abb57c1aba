// AddressSanitizer's defaults for the fuzz targets (ASAN_OPTIONS still
// overrides them). Every input makes and frees an analyzer and its buffers,
// about 3 MB in blocks larger than the allocator's size classes; each such
// block is mapped on its own, and by default the shadow of a large range is
// handed back to the kernel whenever it is cleared, so that the next block
// faults its shadow pages in again. Clearing the shadow by writing instead
// keeps those pages; what is detected stays the same.
extern "C" const char* __asan_default_options() { return "clear_shadow_mmap_threshold=1073741824"; }
