/*
 * Turns the bytes of a picture, or of a zip archive of pictures, into Kivy image data.
 * picture_frames chooses the path by the leading bytes, and both paths go through opened_picture,
 * which reads a header, and decoded_frames, which checks a frame's size before decoding it. A
 * PixelBudget counts the frames kept, and one budget spans all members of an archive. Unusable
 * input ends in PictureRefused, while Python errors that is_ordinary_error rejects pass through
 * unchanged.
 */
#include "widgetset/picture_decoding.hpp"

#include <pybind11/gil_safe_call_once.h>

#include <algorithm>
#include <string_view>

#include "core/avatar/frame_size.hpp"
#include "core/picture/picture_fetch.hpp"
#include "core/picture/picture_limits.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/module_imports.hpp"
#include "toolkit/python_errors.hpp"
#include "widgetset/archive_reading.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace pic = quorv::core::picture;
namespace tk = quorv::toolkit;

using pic::PictureRefused;

PYBIND11_CONSTINIT tk::HeldModule kivy_image("kivy.core.image");
PYBIND11_CONSTINIT tk::HeldModule io_module("io");
PYBIND11_CONSTINIT tk::HeldModule zipfile_module("zipfile");

// The formats the game takes, each known by the first bytes of its header, which no two share.
constexpr const char* kFormats[] = {"PNG", "JPEG", "GIF", "BMP", "WEBP", "TIFF"};

// A PNG's text chunks are unpacked while its header is read: together they stay within this.
constexpr long kMaxTextBytes = 1024 * 1024;

// PIL.Image with every plugin registered, its PNG text held to kMaxTextBytes.
py::handle pillow() {
    // The pybind11 store lets go of the GIL while a thread waits for the first call, so two
    // threads arriving together cannot deadlock, as they could on a plain static whose initialiser
    // imports modules.
    PYBIND11_CONSTINIT static py::gil_safe_call_once_and_store<py::object> image;
    return image
        .call_once_and_store_result([] {
            py::module_ module = py::module_::import("PIL.Image");
            // Fills Pillow's OPEN table, which opened_picture reads directly instead of going
            // through Image.open.
            module.attr("init")();
            py::module_::import("PIL.PngImagePlugin").attr("MAX_TEXT_MEMORY") = kMaxTextBytes;
            return py::object(module);
        })
        .get_stored();
}

std::pair<long, long> size_of(const py::handle& sized) {
    py::tuple size = sized.attr("size");
    return {size[0].cast<long>(), size[1].cast<long>()};
}

// A JPEG whose frames pass the limits is decoded at the least reduction its decoder offers
// (1/2, 1/4, 1/8) that brings them within: the decoder makes no more.
void reduce_jpeg(const py::object& picture) {
    const auto [width, height] = size_of(picture);
    if (!pic::PixelBudget::refuse_frame(width, height)) return;
    for (long scale : {2L, 4L, 8L}) {
        // The decoder rounds a reduced side up, so the check does too: a width of 1001 at 1/2
        // becomes 501. If no scale fits, the picture is left alone and decoded_frames refuses it.
        if (pic::PixelBudget::refuse_frame((width + scale - 1) / scale, (height + scale - 1) / scale)) continue;
        // The request rounds down because Pillow picks its scale by whole division: 1001 // 500
        // gives 2, but 1001 // 501 would give 1 and no reduction. The floor of 1 keeps a tiny side
        // from becoming a zero divisor.
        picture.attr("draft")(picture.attr("mode"),
                              py::make_tuple(std::max(1L, width / scale), std::max(1L, height / scale)));
        return;
    }
}

bool is_jpeg(const py::object& picture) {
    const std::string format = py::str(picture.attr("format"));
    // Pillow's JPEG opener returns an MPO picture for a JPEG file that holds several images, and
    // its draft works the same way.
    return format == "JPEG" || format == "MPO";
}

// An RGBA picture of Pillow at the size `kept`.
py::object resized(const py::object& rgba, const core::avatar::PixelSize& kept) {
    const auto [width, height] = size_of(rgba);
    if (kept.width == width && kept.height == height) return rgba;
    return rgba.attr("resize")(py::make_tuple(kept.width, kept.height),
                               py::arg("resample") = pillow().attr("Resampling").attr("BILINEAR"));
}

// The frame `picture` is at, decoded, as RGBA bytes of `kept` pixels. The decoder must make the
// width x height that the limits were checked for.
py::bytes decoded_frame(const py::object& picture, long width, long height, const core::avatar::PixelSize& kept) {
    picture.attr("load")();
    // The im attribute is the decoded image itself, so this compares what was really made with the
    // size that was checked.
    if (size_of(picture.attr("im")) != std::pair{width, height}) throw PictureRefused("its decoder made another size");
    py::bytes pixels = resized(picture.attr("convert")("RGBA"), kept).attr("tobytes")();
    // RGBA takes four bytes a pixel, so 100 x 50 must give 20000. Starting with 4LL keeps the
    // product in 64 bits where long has 32.
    if (static_cast<long long>(py::len(pixels)) != 4LL * kept.width * kept.height) {
        throw PictureRefused("its decoder made another size");
    }
    return pixels;
}

// Moves `picture` to its frame `index`; false past its last one.
bool seek_frame(const py::object& picture, long index) {
    try {
        picture.attr("seek")(index);
        return true;
    } catch (py::error_already_set& error) {
        // Pillow signals the end of the frames with EOFError, also for a still picture asked for
        // its second frame.
        if (!error.matches(PyExc_EOFError)) throw;
        return false;
    }
}

bool is_archive(std::string_view bytes) {
    // The second signature is that of a zip without members, which archive_frames then refuses as
    // holding no picture.
    return bytes.starts_with("PK\x03\x04") || bytes.starts_with(std::string_view("PK\x05\x06", 4));
}

// The view borrows the bytes object's memory, so that object must outlive it.
std::string_view view_of(const py::bytes& bytes) {
    return {PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr()))};
}

py::list archive_frames(const py::bytes& archive, const py::str& source) {
    py::object zip;
    try {
        zip = zipfile_module.get().attr("ZipFile")(io_module.get().attr("BytesIO")(archive));
    } catch (py::error_already_set& error) {
        if (!tk::is_ordinary_error(error)) throw;
        throw PictureRefused("its archive cannot be read");
    }
    py::list members = zip.attr("infolist")();
    if (py::len(members) > pic::kMaxFrames) throw PictureRefused("its archive holds too many files");
    // Names sort as plain text, so 10.png comes before 2.png; frames meant to play in order need
    // padded numbers.
    members.attr("sort")(py::arg("key") = py::module_::import("operator").attr("attrgetter")("filename"));
    const pic::ArchiveReader read = pic::reader_of(view_of(archive));
    pic::PixelBudget budget;
    std::size_t unpacked = 0;
    py::list frames;
    for (py::handle member : members) {
        // A member may use the smaller of the per-picture limit and what is left for the archive.
        // With limits of 10 and 25 and 20 already unpacked, the next one gets 5.
        const auto content = unpack_listed_member(read, member, std::min(pic::kMaxPictureBytes,
                                                                         pic::kMaxArchiveBytes - unpacked));
        if (content.outcome == pic::Unpacked::TooLarge) throw PictureRefused("its archive unpacks to too many bytes");
        if (content.outcome != pic::Unpacked::Whole) throw PictureRefused("its archive cannot be read");
        // Counted before the member is tried as a picture, so files that are skipped use up the
        // allowance too.
        unpacked += content.data.size();
        const auto picture = opened_picture(py::bytes(content.data));
        if (!picture) continue;  // not a frame, as the loaders skip it
        // The rule {1, 0} takes one frame at its own size. A member that opens but cannot be
        // decoded refuses the whole archive, unlike one that is skipped for not opening.
        for (py::handle frame : decoded_frames(*picture, source, budget, {1, 0})) frames.append(frame);
    }
    if (frames.empty()) throw PictureRefused("its archive holds no picture");
    return frames;
}

}  // namespace

std::optional<py::object> opened_picture(const py::bytes& bytes) {
    py::dict formats = pillow().attr("OPEN");
    // Pillow's own open also gives its accept tests the first 16 bytes.
    py::bytes prefix(view_of(bytes).substr(0, 16));
    for (const char* format : kFormats) {
        if (!formats.contains(format)) continue;  // a plugin this Pillow lacks
        // An OPEN entry pairs the function that opens the format with its test of the prefix; the
        // test may be None, and then the opener itself decides.
        py::tuple plugin = formats[format];
        if (!plugin[1].is_none()) {
            py::object accepted = plugin[1](prefix);
            if (PyUnicode_Check(accepted.ptr()) || !py::bool_(accepted)) continue;  // a text: accepted with a warning
        }
        try {
            return plugin[0](io_module.get().attr("BytesIO")(bytes));
        } catch (py::error_already_set& error) {
            if (!tk::is_ordinary_error(error)) throw;
            return std::nullopt;  // its header cannot be read
        }
    }
    return std::nullopt;
}

py::list decoded_frames(py::object picture, const py::str& source, pic::PixelBudget& budget, const FrameRule& rule) {
    // Closes the picture on each way out, by return or by exception, so a caller must not use it
    // after the call.
    struct Closing {
        const py::object& picture;
        ~Closing() {
            tk::unless_python_error([this] { return picture.attr("close")(); });
        }
    } closing{picture};
    py::object image_data = kivy_image.get().attr("ImageData");
    py::list frames;
    try {
        const bool jpeg = is_jpeg(picture);
        for (long index = 0;; ++index) {
            // Must precede size_of, because draft changes the size the picture reports, and must
            // precede the decode, which it configures.
            if (jpeg) reduce_jpeg(picture);
            const auto [width, height] = size_of(picture);
            if (auto refusal = pic::PixelBudget::refuse_frame(width, height)) throw PictureRefused(*refusal);
            // The frame limit above applies to the size decoded, the budget to the size kept: a
            // 4000 x 2000 frame fitted within 1000 is checked whole but counted as 1000 x 500.
            const auto kept = rule.fit_within > 0 ? core::avatar::scaled_size(width, height, rule.fit_within)
                                                  : core::avatar::PixelSize{width, height};
            if (auto refusal = budget.keep(kept.width, kept.height)) throw PictureRefused(*refusal);
            frames.append(image_data(kept.width, kept.height, "rgba", decoded_frame(picture, width, height, kept),
                                     py::arg("source") = source));
            // Tested before the seek, so frames beyond the wanted number are not even looked for.
            if (rule.keep > 0 && static_cast<long>(py::len(frames)) == rule.keep) break;
            if (!seek_frame(picture, index + 1)) break;
        }
    } catch (py::error_already_set& error) {
        // A PictureRefused thrown in the loop is not a Python error, so it passes this handler and
        // keeps its own reason.
        if (!tk::is_ordinary_error(error)) throw;
        throw PictureRefused("it cannot be decoded");
    }
    return frames;
}

py::list single_picture_frames(const py::bytes& bytes, const py::str& source, const FrameRule& rule) {
    const auto picture = opened_picture(bytes);
    if (!picture) throw PictureRefused("it is not a picture the game reads");
    pic::PixelBudget budget;
    return decoded_frames(*picture, source, budget, rule);
}

py::object fitted_frame(const py::object& frame, long max_size) {
    const long width = frame.attr("width").cast<long>();
    const long height = frame.attr("height").cast<long>();
    const auto kept = core::avatar::scaled_size(width, height, max_size);
    // Returning the same object spares a copy, so the caller may hold the very frame it passed in.
    if (kept.width == width && kept.height == height) return frame;
    py::object rgba = pillow().attr("frombytes")("RGBA", py::make_tuple(width, height), frame.attr("data"));
    return kivy_image.get().attr("ImageData")(kept.width, kept.height, "rgba", resized(rgba, kept).attr("tobytes")(),
                                              py::arg("source") = frame.attr("source"));
}

py::list picture_frames(const py::bytes& bytes, const py::str& source, const FrameRule& rule) {
    // The rule reaches a single picture only; archive_frames works by its own.
    return is_archive(view_of(bytes)) ? archive_frames(bytes, source) : single_picture_frames(bytes, source, rule);
}

py::object frames_image(const py::list& frames, const py::str& source, const py::kwargs& options) {
    // With inline set, Kivy's loader base passes rawdata to load instead of the file name; that is
    // how the ready frames get in. keep_data keeps their pixels after the texture is made.
    return module_global("_PictureFrames")(source, py::arg("inline") = true, py::arg("rawdata") = frames,
                                           py::arg("keep_data") = true, **options);
}

void declare_picture_frames(py::module_& m) {
    // Kivy's image loader base, its frames given ready: its load takes them as they are.
    tk::ClassBuilder frames("_PictureFrames", py::str(m.attr("__name__")),
                            {import_name("kivy.core.image", "ImageLoaderBase")});
    frames.method("load", [](const py::object&, const py::object& frames) { return frames; });
    m.attr("_PictureFrames") = frames.build();
}

}  // namespace quorv::widgetset
