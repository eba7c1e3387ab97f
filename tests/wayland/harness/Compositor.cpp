/*
 * Runs Wayland compositors as child processes for tests and turns what they show into Image
 * pictures of 0xRRGGBB pixels. A constructor here makes a private runtime folder, starts the
 * compositor with its socket in it, and waits until the socket exists and a screenshot shows
 * something; Sway instead hands all this to sway_. A start that times out is not thrown but left
 * in started_. A screenshot that fails is an empty Image, which the start-up waits take as "not
 * yet". The functions at the end work on the pictures alone, cutting out a part or finding the
 * chart's client area.
 */
#include "Compositor.h"

#include <X11/Xcursor/Xcursor.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "Reference.h"
#include "VirtualDisplay.h"
#include "x_connection.h"

namespace wl_e2e {

using e2e::milliseconds;
using e2e::WaitUntil;

namespace {

// mkdtemp writes the chosen name over the X's in place, which is why it gets the string's own
// buffer. A failure throws, so no constructor goes on with an unusable folder.
std::string MakeRuntimeDir(const char* what) {
    std::string dir = std::string("/tmp/radarchart-") + what + "-XXXXXX";
    if (!mkdtemp(&dir[0])) throw std::runtime_error("mkdtemp failed");
    // The folder serves as XDG_RUNTIME_DIR, which must be open to its owner alone.
    chmod(dir.c_str(), 0700);
    return dir;
}

// On failure out keeps what it held, so the result has to be checked before out is used.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    out = all.str();
    return true;
}

// A PNG's colours, whatever its alpha says.
Image ReadPng(const std::string& path) {
    // libpng's simplified reader wants the struct zeroed and its version set before the first
    // call.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
    // Asking for the alpha channel keeps libpng from blending translucent pixels with a
    // background; the alpha byte is then dropped below. The bytes 40 60 80 00 thus become
    // 0x406080, not black.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return {};
    }
    Image out(static_cast<int>(png.width), static_cast<int>(png.height));
    for (size_t i = 0; i < out.Pixels.size(); ++i)
        out.Pixels[i] =
            uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    return out;
}

// A binary PPM (P6, maxval 255), as grim writes it.
Image ReadPpm(const std::string& path) {
    std::string data;
    if (!ReadFile(path, data)) return {};
    std::istringstream in(data);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    if (magic != "P6" || w <= 0 || h <= 0 || max != 255) return {};
    // Exactly one whitespace byte parts the header from the pixels, and >> leaves it unread. For
    // "P6\n2 1\n255\n" the pixels start at offset 11 and take 2 * 1 * 3 = 6 bytes. Skipping
    // whitespace in general would eat pixels whose value happens to be a space or a newline.
    in.get();
    const size_t start = static_cast<size_t>(in.tellg());
    if (data.size() < start + size_t(w) * h * 3) return {};
    Image out(w, h);
    const auto* p = reinterpret_cast<const uint8_t*>(data.data() + start);
    for (size_t i = 0; i < out.Pixels.size(); ++i)
        out.Pixels[i] = uint32_t(p[3 * i]) << 16 | uint32_t(p[3 * i + 1]) << 8 | p[3 * i + 2];
    return out;
}

}  // namespace

// Writes the X geometry form, such as 615x582+192+107, for readable test failures.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.Width << "x" << r.Height << "+" << r.X << "+" << r.Y;
}

Compositor::Compositor() = default;

// The process is stopped first because its socket lies in the folder. The error_code overload
// keeps a failed removal from throwing out of a destructor. The folder's name is empty where a
// derived class leaves it so, as Sway does.
Compositor::~Compositor() {
    Stop();
    if (!runtimeDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir_, ignored);
    }
}

std::vector<std::string> Compositor::ClientEnvironment(
    const std::vector<std::string>& extra) const {
    return e2e::WaylandClientEnvironment(runtimeDir_, socket_, extra);
}

// Asks politely, then kills after 3 seconds, so a stubborn compositor can cost about 6. Signals go
// to the whole group because the compositor may be a child of the started command, as mutter is of
// dbus-run-session. With no process, or one that has ended, this does nothing, so a second call
// from a base destructor does no harm.
void Compositor::Stop() {
    if (process_ && process_->Running()) {
        process_->KillGroup(SIGTERM);
        if (!process_->WaitFor(milliseconds(3000))) process_->KillGroup(SIGKILL);
        process_->WaitFor(milliseconds(3000));
    }
}

// Unlike Stop(), gives the compositor no chance to say goodbye to its clients, as in a crash.
void Compositor::Kill() {
    Process().KillGroup(SIGKILL);
    Process().WaitFor(milliseconds(3000));
}

// Needs runtimeDir_, socket_ and process_ set. Polls until the socket's file exists and ready()
// agrees; ready() is not asked before the file is there.
template <typename Ready>
void Compositor::WaitStarted(Ready ready) {
    const std::string path = runtimeDir_ + "/" + socket_;
    started_ = WaitUntil(
        [&] {
            struct stat st {};
            return !process_->Running() || (stat(path.c_str(), &st) == 0 && ready());
        },
        milliseconds(20000), milliseconds(20));
    // The wait also ends when the process dies, which saves the rest of the 20 seconds, so its
    // success alone does not mean a running compositor.
    started_ = started_ && process_->Running();
}

// --- weston ------------------------------------------------------------------

namespace {

// A plain background and no panel: nothing of the shell's moves about beside
// the windows (the clock in the panel would). Returns the file's path.
std::string WriteWestonConfig(const std::string& dir) {
    const std::string config = dir + "/weston.ini";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before weston is started to read it. NestedWeston's constructor looks for this background
    // colour: change both together.
    std::ofstream(config) << "[core]\nidle-time=0\n[shell]\nbackground-color=0xff406080\n"
                             "panel-position=none\nlocking=false\n";
    return config;
}

}  // namespace

Weston::Weston() {
    runtimeDir_ = MakeRuntimeDir("weston");
    socket_ = "wayland-test";
    const std::string config = WriteWestonConfig(runtimeDir_);
    std::vector<std::string> argv = {
        "weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + socket_,
        "--width=" + std::to_string(OutputWidth), "--height=" + std::to_string(OutputHeight),
        "--config=" + config, "--idle-time=0",
        // The screenshooter is for clients only with it.
        "--debug"};
    process_ = std::make_unique<ChildProcess>(
        argv, e2e::DisplaylessEnvironment({"XDG_RUNTIME_DIR=" + runtimeDir_}));
    // The socket is enough for this first wait. The screenshots tried next depend on it, as
    // weston-screenshooter connects as a client.
    WaitStarted([] { return true; });
    // The shell draws its background a little after the socket is there.
    if (started_) started_ = WaitUntil([&] { return Screenshot().Width > 0; }, milliseconds(10000));
}

Image Weston::Screenshot() {
    // weston-screenshooter writes a file named by the time into its folder.
    const std::string dir = runtimeDir_ + "/shots";
    // Emptying the folder leaves the new shot as the one PNG in it, so its name need not be known
    // and an old shot cannot be taken for it.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    // exec replaces the shell, so the process waited for is the screenshooter itself.
    ChildProcess shooter({"/bin/sh", "-c", "cd '" + dir + "' && exec weston-screenshooter"},
                         ClientEnvironment());
    const auto status = shooter.WaitFor(milliseconds(10000));
    if (!status || !status->Exited || status->Code != 0) return {};
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".png") return ReadPng(entry.path().string());
    return {};
}

// --- sway --------------------------------------------------------------------

namespace {

// One output of a fixed size, no frame of sway's around the content (the
// content is then the container), no bar, no Xwayland.
std::string SwayConfig(const std::string& extra) {
    // The extra lines come last, so a test can override the settings before them.
    return "output HEADLESS-1 mode --custom " + std::to_string(OutputWidth) + "x" +
           std::to_string(OutputHeight) +
           " position 0 0\n"
           "default_border none\ndefault_floating_border none\n"
           "floating_maximum_size -1 x -1\nxwayland disable\n"
           "focus_on_window_activation focus\n" +
           extra;
}

}  // namespace

// sway_ has the process and the folder; the base's stay empty.
Sway::Sway(const std::string& extraConfig) : sway_(SwayConfig(extraConfig)) {
    // Copied once, so that the base's members answer for sway_ too.
    socket_ = sway_.Socket();
    started_ = sway_.Started();
}

// The base's version would build on runtimeDir_, which is empty here.
std::vector<std::string> Sway::ClientEnvironment(const std::vector<std::string>& extra) const {
    return sway_.ClientEnvironment(extra);
}

Image Sway::Screenshot() {
    const std::string path = sway_.RuntimeDir() + "/shot.ppm";
    bool ok = false;
    sway_.Run({"grim", "-t", "ppm", path}, &ok);
    Image shot = ok ? ReadPpm(path) : Image{};
    // Removed even after a failure, so no later call can read an old picture.
    std::remove(path.c_str());
    return shot;
}

// The reply can hold several results; one failure among them makes the whole call false.
bool Sway::Command(const std::string& command) {
    bool ok = false;
    const std::string reply = sway_.Run({"swaymsg", command}, &ok);
    return ok && reply.find("\"success\": false") == std::string::npos;
}

// A failure is not reported here: text that is not JSON becomes an empty list in Views().
std::string Sway::Tree() {
    return sway_.Run({"swaymsg", "-r", "-t", "get_tree"});
}

namespace {

// Goes depth first, a parent before its children and tiled ones before floating ones. visit is
// copied at each level, so what it gathers must be captured by reference.
template <typename Visit>
void Walk(const nlohmann::json& node, Visit visit) {
    visit(node);
    for (const char* kind : {"nodes", "floating_nodes"})
        if (node.contains(kind))
            for (const auto& child : node[kind]) Walk(child, visit);
}

bool IsView(const nlohmann::json& n) {
    return n.contains("pid") && n.value("type", "") != "workspace";
}

}  // namespace

std::vector<Sway::View> Sway::Views() {
    std::vector<View> views;
    // The false turns exceptions off: a bad reply gives a discarded value instead.
    const auto tree = nlohmann::json::parse(Tree(), nullptr, false);
    if (tree.is_discarded()) return views;
    // sway may send null for these keys, and value() throws when a key is there with another type,
    // so the type is checked first.
    auto text = [](const nlohmann::json& n, const char* key) {
        return n.contains(key) && n[key].is_string() ? n[key].get<std::string>() : std::string();
    };
    Walk(tree, [&](const nlohmann::json& n) {
        if (!IsView(n) || !n.value("visible", false)) return;
        View v;
        v.AppId = text(n, "app_id");
        v.Title = text(n, "name");
        v.Pid = n.value("pid", 0);
        v.Floating = n.value("type", "") == "floating_con";
        v.Focused = n.value("focused", false);
        // sway sends a number: 0 for none, 1 for full screen on the workspace, 2 for all outputs.
        v.Fullscreen = n.value("fullscreen_mode", 0) != 0;
        const auto& r = n["rect"];
        const auto& w = n["window_rect"];
        // window_rect is relative to rect. With rect at 100,50 and window_rect at 2,2 sized
        // 600x400, the content is 600x400+102+52.
        v.Content = Rect{r.value("x", 0) + w.value("x", 0), r.value("y", 0) + w.value("y", 0),
                         w.value("width", 0), w.value("height", 0)};
        views.push_back(v);
    });
    return views;
}

// An empty argument matches anything, and the first match in tree order wins. Windows that are not
// visible are not found.
std::optional<Rect> Sway::WindowRect(const std::string& appId, const std::string& title) {
    for (const View& v : Views())
        if ((appId.empty() || v.AppId == appId) && (title.empty() || v.Title == title))
            return v.Content;
    return std::nullopt;
}

// Returns while the keys are still being typed; the caller owns the process and can wait for it.
std::unique_ptr<ChildProcess> Sway::StartTyping(const std::vector<std::string>& wtypeArgs) {
    std::vector<std::string> argv = {"wtype"};
    argv.insert(argv.end(), wtypeArgs.begin(), wtypeArgs.end());
    return std::make_unique<ChildProcess>(argv, ClientEnvironment());
}

// --- nested in an X server -----------------------------------------------------

Nested::Nested(int width, int height) : width_(width), height_(height) {
    // The server has to be up before the connection to it is opened by name.
    x_ = std::make_unique<e2e::VirtualDisplay>(e2e::Manager::Unmanaged);
    look_ = std::make_unique<testing_support::XConnection>(x_->Name());
}

// Members are destroyed before the base's destructor runs, so its own Stop() would come after the
// X server had gone.
Nested::~Nested() {
    // The compositor goes before its X server.
    Stop();
}

// runtimeDir_ must be set before this is called, or the compositor gets an empty XDG_RUNTIME_DIR.
std::vector<std::string> Nested::CompositorEnvironment() const {
    return e2e::DisplaylessEnvironment({"XDG_RUNTIME_DIR=" + runtimeDir_, "DISPLAY=" + x_->Name()});
}

Image Nested::Screenshot() {
    // The output's window lies at the top left of the unmanaged screen.
    try {
        return look_->Capture(look_->Root(), testing_support::Rect{0, 0, width_, height_});
    } catch (const std::runtime_error&) {
        // A failed capture becomes an empty picture, so the start-up waits simply try again.
        return {};
    }
}

bool Nested::Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess xdotool(argv, std::optional<std::string>(x_->Name()));
    const auto status = xdotool.WaitFor(milliseconds(10000));
    return status && status->Exited && status->Code == 0;
}

NestedWeston::NestedWeston() : Nested(OutputWidth, OutputHeight) {
    runtimeDir_ = MakeRuntimeDir("nested-weston");
    socket_ = "wayland-test";
    const std::string config = WriteWestonConfig(runtimeDir_);
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"weston", "--backend=x11-backend.so", "--use-pixman",
                                 "--socket=" + socket_, "--width=" + std::to_string(width_),
                                 "--height=" + std::to_string(height_), "--config=" + config,
                                 "--idle-time=0"},
        CompositorEnvironment());
    WaitStarted([] { return true; });
    // Started once the shell's background shows.
    if (started_)
        started_ = WaitUntil(
            [&] {
                const Image shot = Screenshot();
                // The background from the config without its alpha, read near the top edge. The
                // comparison is exact, so any other colour there keeps the start waiting until it
                // times out.
                return shot.Width > 0 && shot.At(width_ / 2, 2) == 0x406080;
            },
            milliseconds(10000));
}

NestedMutter::NestedMutter() : Nested(1024, 768) {
    runtimeDir_ = MakeRuntimeDir("nested-mutter");
    socket_ = "wayland-test";
    std::vector<std::string> env = CompositorEnvironment();
    // Sets the size of mutter's nested output, here 1024x768, to match the area that Screenshot()
    // captures.
    env.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + std::to_string(width_) + "x" +
                  std::to_string(height_));
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-run-session", "--", "mutter", "--wayland", "--nested",
                                 "--no-x11", "--wayland-display=" + socket_},
        env);
    WaitStarted([] { return true; });
    // Started once its output shows something (its background), all of it.
    if (started_)
        started_ = WaitUntil(
            [&] {
                const Image shot = Screenshot();
                // Black counts as not drawn yet. The far corner, at 1023,767, shows that the
                // output reaches its full size; the centre, at 512,384, that its middle is painted
                // too.
                return shot.Width > 0 && shot.At(width_ - 1, height_ - 1) != 0 &&
                       shot.At(width_ / 2, height_ / 2) != 0;
            },
            milliseconds(20000));
}

// --- pictures ----------------------------------------------------------------

Image Cut(const Image& shot, const Rect& r) {
    // The result has the size asked for even where r leaves the shot, so positions in it stay
    // true. From a shot 100 wide, r.X = 98 and Width = 4 give two copied columns and two of the
    // filler.
    Image out(r.Width, r.Height);
    for (int y = 0; y < r.Height; ++y)
        for (int x = 0; x < r.Width; ++x) {
            const int sx = r.X + x, sy = r.Y + y;
            out.At(x, y) = sx >= 0 && sy >= 0 && sx < shot.Width && sy < shot.Height
                               ? shot.At(sx, sy)
                               : 0xFF00FF;  // off the output: a colour the chart never has
        }
    return out;
}

std::optional<CursorPicture> ThemesArrow(const char* theme, int size) {
    // Xcursor picks the nearest size the theme has, so the picture may not measure what was asked
    // for.
    XcursorImage* image = XcursorLibraryLoadImage("left_ptr", theme, size);
    if (!image) return std::nullopt;
    CursorPicture arrow;
    arrow.Picture = Image(int(image->width), int(image->height));
    // Xcursor's pixels are premultiplied by alpha, so fully transparent ones come out black here.
    for (size_t i = 0; i < arrow.Picture.Pixels.size(); ++i)
        arrow.Picture.Pixels[i] = image->pixels[i] & 0xFFFFFF;
    arrow.HotX = int(image->xhot);
    arrow.HotY = int(image->yhot);
    // The picture and hot spot are copied by now; the library's image is the caller's to free.
    XcursorImageDestroy(image);
    return arrow;
}

std::optional<Rect> FindClient(const Image& shot, int width, int height) {
    const Image expected = e2e::ExpectedClient(width, height);
    // Probes: the chart's non-black pixels at a spread of places; the first
    // one is tried everywhere, the rest only where it fits.
    struct Probe {
        int X, Y;
        uint32_t Colour;
    };
    std::vector<Probe> probes;
    // The first column shifts from row to row, so the probes do not line up: row 0 tries 0, 37,
    // 74, row 7 tries 3, 40, 77, and row 14 tries 6, 43, 80. The limit of 64 can be reached before
    // the lower rows have a probe.
    for (int y = 0; y < expected.Height && probes.size() < 64; y += 7)
        for (int x = (y * 13) % 11; x < expected.Width && probes.size() < 64; x += 37)
            if (expected.At(x, y) != 0) probes.push_back({x, y, expected.At(x, y)});
    // Without probes the first position would match anything.
    if (probes.empty()) return std::nullopt;
    // Tries positions at which the whole client fits, so one partly off the output is not found.
    // The topmost match wins, then the leftmost.
    for (int oy = 0; oy + height <= shot.Height; ++oy)
        for (int ox = 0; ox + width <= shot.Width; ++ox) {
            bool all = true;
            for (const Probe& p : probes)
                if (shot.At(ox + p.X, oy + p.Y) != p.Colour) {
                    all = false;
                    break;
                }
            // Tells where the probes fit, not that every pixel is right; that takes a full
            // comparison of the area.
            if (all) return Rect{ox, oy, width, height};
        }
    return std::nullopt;
}

}  // namespace wl_e2e
