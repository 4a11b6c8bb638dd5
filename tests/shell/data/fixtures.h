#pragma once
// Well-formed images of the archive file, the text pack and the compressed block, and readers that touch everything an
// image offers: the damaged-image sweep runs these over every image it derives from the fixtures.
#include <string>

#include "core/types.h"

namespace test {

// An archive with entries of several types and locales, a namesake and an empty entry.
std::string archive_fixture(bool hashed);
// Checks size bytes at data as an archive of that size, finds every entry and reads its bytes.
void read_all_archive(const void* data, u32 size);

// A text pack with two locales, variants, shared texts and an empty group.
std::string textpack_fixture(bool group_hash);
// Looks up every group and key of the fixture (and some absent ones) and reads every text.
void read_all_textpack(const void* data, u32 size);

// A compressed block of a few kilobytes of text.
std::string compressed_fixture();
// Unpacks size bytes at data as a compressed block and reads both ends of what it gives.
void read_all_compressed(const void* data, u32 size);

} // namespace test
