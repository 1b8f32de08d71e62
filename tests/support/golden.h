// Golden-image checks: a page is compared pixel for pixel with a reference PNG
// in tests/golden. On a mismatch the actual image is written beside the
// reference as NAME-ACTUAL.png. With SIGNSIM_UPDATE_GOLDEN=1 in the
// environment, a missing or different reference is (re)written instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/page.h"

namespace signsim::testing {

// Writes 640x480 colour indexes as an RGB PNG through the VGA palette.
bool write_page_png(const std::string& path, const std::vector<std::uint8_t>& indexes);
// Reads an RGB PNG of the page's size; empty on failure.
std::vector<std::uint8_t> read_rgb_png(const std::string& path, int& width, int& height);

::testing::AssertionResult matches_golden(const Page& page, const std::string& name);

}  // namespace signsim::testing
