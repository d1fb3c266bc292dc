// The library defines every global and function that the header of generated
// programs declares, with the same types (header_externs.c compiles and links).
#include <gtest/gtest.h>

extern "C" {
extern const void *const kv_generated_externs[];
extern const unsigned kv_generated_extern_count;
}

TEST(GeneratedHeader, EveryExternIsDefinedByTheLibrary) {
  for (unsigned i = 0; i < kv_generated_extern_count; ++i) EXPECT_NE(kv_generated_externs[i], nullptr) << i;
}
