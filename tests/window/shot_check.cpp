// Checks on the window's screenshots: the checker on the mapped faces and its moving, a colour's
// pixels, and which image of each tool-bar button is shown. Prints what failed and exits 1.
//   shot_check checker SHOT X0 Y0 X1 Y1
//   shot_check moved SHOT_A SHOT_B X0 Y0 X1 Y1
//   shot_check colour SHOT R G B X0 Y0 X1 Y1 MIN MAX
//   shot_check toolbar SHOT MESH PLUGIN DIALOG BAR PRESSED_BUTTON
#include "host/session/ScriptCommand.h"
#include "host/session/SessionRunner.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

Picture Load(const std::string& path) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &channels, 3);
    if (!data) {
        std::cerr << path << ": cannot read the picture\n";
        std::exit(1);
    }
    p.rgb.assign(data, data + static_cast<size_t>(p.w) * p.h * 3);
    stbi_image_free(data);
    return p;
}

bool Near(const unsigned char* px, int r, int g, int b, int tolerance) {
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance && std::abs(px[2] - b) <= tolerance;
}

struct Rect {
    int x0, y0, x1, y1;
    int Area() const { return (x1 - x0) * (y1 - y0); }
};

// The checker's dark and light checks (#3d5a80, #e6e6e6) on faces square to the view: each must
// cover at least a sixth of the rectangle.
bool HasChecker(const Picture& p, Rect r, const std::string& name) {
    int dark = 0, light = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            dark += Near(p.At(x, y), 0x3d, 0x5a, 0x80, 3);
            light += Near(p.At(x, y), 0xe6, 0xe6, 0xe6, 3);
        }
    std::cout << name << ": " << dark << " dark and " << light << " light checker pixels of " << r.Area() << "\n";
    return dark * 6 >= r.Area() && light * 6 >= r.Area();
}

int Differing(const Picture& a, const Picture& b, Rect r) {
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) n += !Near(a.At(x, y), b.At(x, y)[0], b.At(x, y)[1], b.At(x, y)[2], 3);
    return n;
}

// Where an image's opaque pixels (0xAARRGGBB) appear in the picture, exactly: top-left corners.
std::vector<std::pair<int, int>> Occurrences(const Picture& p, const std::vector<std::uint32_t>& image, int w, int h) {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y + h <= p.h; ++y)
        for (int x = 0; x + w <= p.w; ++x) {
            bool match = true;
            for (int j = 0; j < h && match; ++j)
                for (int i = 0; i < w && match; ++i) {
                    const std::uint32_t c = image[static_cast<size_t>(j) * w + i];
                    if ((c >> 24) != 0xFF) continue;
                    match = Near(p.At(x + i, y + j), (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 2);
                }
            if (match) found.emplace_back(x, y);
        }
    return found;
}

int Toolbar(const Picture& shot, const std::string& mesh, const std::string& plugin, int dialog, int bar, int pressed) {
    std::ostringstream warnings;
    kvhost::SessionRunner runner("shot_check", plugin, warnings);
    kvhost::ScriptCommand load;
    load.name = "load";
    load.path = mesh;
    runner.Run(load);
    kvhost::ScriptCommand open;
    open.name = "open";
    runner.Run(open);
    int failures = 0, buttons = 0;
    for (const kvhost::RolloutView& r : runner.CurrentRuntime()->Rollouts())
        for (const kvhost::ControlView& v : r.controls) {
            if (r.dialogId != dialog || v.id != bar) continue;
            int w = 0, h = 0;
            ImageList_GetIconSize(v.images, &w, &h);
            for (const auto& b : v.buttons) {
                ++buttons;
                const bool in = b.id == pressed;
                const auto shown = ImageList_GetPixels(v.images, in ? b.inImage : b.outImage);
                const auto other = ImageList_GetPixels(v.images, in ? b.outImage : b.inImage);
                // The image that should show is there once. The other may match only on it (the out
                // image's opaque pixels can be a part of the framed, shifted pressed one), never
                // anywhere else.
                const auto at = Occurrences(shot, shown, w, h), otherAt = Occurrences(shot, other, w, h);
                const bool otherElsewhere = std::any_of(otherAt.begin(), otherAt.end(), [&](const auto& q) {
                    return at.empty() || std::abs(q.first - at[0].first) > 2 || std::abs(q.second - at[0].second) > 2;
                });
                std::cout << "button " << b.id << ": " << (in ? "pressed" : "out") << " image found " << at.size()
                          << " times, the other " << otherAt.size() << "\n";
                if (at.size() != 1 || otherElsewhere) ++failures;
            }
        }
    if (buttons == 0) {
        std::cerr << "no tool bar " << bar << " in dialog " << dialog << "\n";
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    const auto num = [&](size_t i) { return std::atoi(a.at(i).c_str()); };
    try {
        if (a.size() == 6 && a[0] == "checker") {
            const Rect r{num(2), num(3), num(4), num(5)};
            return HasChecker(Load(a[1]), r, a[1]) ? 0 : 1;
        }
        if (a.size() == 7 && a[0] == "moved") {
            const Picture p = Load(a[1]), q = Load(a[2]);
            const Rect r{num(3), num(4), num(5), num(6)};
            // Both pictures are checked (each prints what it lacks) before the verdict.
            const bool pHas = HasChecker(p, r, a[1]);
            const bool qHas = HasChecker(q, r, a[2]);
            const bool both = pHas && qHas;
            const int changed = Differing(p, q, r);
            std::cout << changed << " pixels of " << r.Area() << " changed\n";
            return both && changed * 10 >= r.Area() ? 0 : 1;
        }
        if (a.size() == 11 && a[0] == "colour") {
            const Picture p = Load(a[1]);
            int n = 0;
            for (int y = num(6); y < num(8); ++y)
                for (int x = num(5); x < num(7); ++x) n += Near(p.At(x, y), num(2), num(3), num(4), 6);
            std::cout << a[1] << ": " << n << " pixels of the colour, expected " << num(9) << " to " << num(10) << "\n";
            return n >= num(9) && n <= num(10) ? 0 : 1;
        }
        if (a.size() == 7 && a[0] == "toolbar") return Toolbar(Load(a[1]), a[2], a[3], num(4), num(5), num(6));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cerr << "usage: shot_check checker|moved|colour|toolbar ...\n";
    return 2;
}
