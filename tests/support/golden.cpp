/*
 * Compares a rendered page against a reference PNG through libpng's simplified API. In both
 * directions, the low four bits of each colour index are mapped through VGA_PALETTE to RGB, so
 * references store colours rather than indexes. matches_golden reads the reference and counts the
 * differing pixels, keeping the first. On success it removes any -ACTUAL file; otherwise it
 * rewrites the reference when updating, or writes the actual image and fails.
 */
#include "support/golden.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace signsim::testing {

// Indexes are row-major, and there must be PAGE_WIDTH × PAGE_HEIGHT of them, because the image
// size is fixed here rather than taken from the vector.
bool write_page_png(const std::string& path, const std::vector<std::uint8_t>& indexes) {
    std::vector<std::uint8_t> rgb(indexes.size() * 3);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const Rgb c = VGA_PALETTE[indexes[i] & 15U];
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = PAGE_WIDTH;
    image.height = PAGE_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng derive it from the width and format; a non-zero result means
    // the write succeeded.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

std::vector<std::uint8_t> read_rgb_png(const std::string& path, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Setting RGB before finishing the read makes libpng convert whatever format is stored to
    // three bytes per pixel, which is the layout the comparison indexes.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgb;
}

::testing::AssertionResult matches_golden(const Page& page, const std::string& name) {
    const std::string dir = SIGNSIM_GOLDEN_DIR;
    const std::string reference = dir + "/" + name + ".png";
    const std::string actual = dir + "/" + name + "-ACTUAL.png";
    const auto pixels = page.snapshot();
    const char* update = std::getenv("SIGNSIM_UPDATE_GOLDEN");
    const bool updating = update != nullptr && std::string(update) == "1";

    int w = 0, h = 0;
    const auto rgb = read_rgb_png(reference, w, h);
    std::size_t differing = 0;
    int first_x = -1, first_y = -1;
    // A missing, unreadable or wrong-sized reference counts every pixel as differing, which sends
    // it down the update or failure path below.
    if (rgb.empty() || w != PAGE_WIDTH || h != PAGE_HEIGHT) {
        differing = pixels.size();
    } else {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Rgb c = VGA_PALETTE[pixels[i] & 15U];
            if (rgb[3 * i] != c.r || rgb[3 * i + 1] != c.g || rgb[3 * i + 2] != c.b) {
                // The post-increment compares the count before it rises, so only the first
                // mismatch records coordinates; index i maps to x = i % PAGE_WIDTH and y = i /
                // PAGE_WIDTH.
                if (differing++ == 0) {
                    first_x = static_cast<int>(i % PAGE_WIDTH);
                    first_y = static_cast<int>(i / PAGE_WIDTH);
                }
            }
        }
    }
    if (differing == 0) {
        // Removes any actual image left by an earlier failing run; removing a file that does not
        // exist is not an error.
        std::filesystem::remove(actual);
        return ::testing::AssertionSuccess();
    }
    // Updating is checked before failure, so with the variable set, a differing or missing
    // reference still passes.
    if (updating) {
        write_page_png(reference, pixels);
        return ::testing::AssertionSuccess() << "reference " << reference << " rewritten";
    }
    write_page_png(actual, pixels);
    if (rgb.empty()) return ::testing::AssertionFailure() << "no reference image " << reference << "; actual written to " << actual;
    return ::testing::AssertionFailure() << differing << " pixels differ from " << reference << " (first at "
                                         << first_x << "," << first_y << "); actual written to " << actual;
}

}  // namespace signsim::testing
