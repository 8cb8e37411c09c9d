// An address is downloaded under the rule and limits of core/picture; a local file (one of
// the game's own, or one the player picked) must be a regular file of a sane size and is read
// whole. Either way its header sizes are checked and it is decoded from memory: no temporary
// file.
#include "widgetset/picture_loading.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/avatar/upload_limits.hpp"
#include "core/picture/picture_address.hpp"
#include "core/picture/picture_fetch.hpp"
#include "core/picture/picture_limits.hpp"
#include "core/picture/picture_shape.hpp"
#include "toolkit/module_imports.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::widgetset {

namespace {

namespace pic = quorv::core::picture;
namespace tk = quorv::toolkit;

using pic::PictureRefused;

PYBIND11_CONSTINIT tk::HeldModule kivy_loader("kivy.loader");
PYBIND11_CONSTINIT tk::HeldModule kivy_image("kivy.core.image");

struct Frame {
    std::string name;
    pic::PictureFormat format;
    py::bytes data;
};

std::string bytes_of(const py::handle& data) { return py::reinterpret_borrow<py::bytes>(data); }

// The frames of an archive, in the order of their names as the image loaders show them.
std::vector<Frame> archive_frames(const std::string& archive, pic::PixelBudget& budget) {
    py::object zip = py::module_::import("zipfile").attr("ZipFile")(
        py::module_::import("io").attr("BytesIO")(py::bytes(archive)));
    py::list members = zip.attr("infolist")();
    if (py::len(members) > pic::kMaxFrames) throw PictureRefused("its archive holds too many files");
    std::size_t total = 0;
    for (py::handle member : members) {
        const auto size = member.attr("file_size").cast<std::size_t>();
        if (size > pic::kMaxPictureBytes || size > pic::kMaxArchiveBytes - total) {
            throw PictureRefused("its archive unpacks to too many bytes");
        }
        total += size;
    }
    members.attr("sort")(py::arg("key") = py::module_::import("operator").attr("attrgetter")("filename"));
    std::vector<Frame> frames;
    for (py::handle member : members) {
        py::object data = zip.attr("read")(member);
        const auto shape = pic::read_shape(bytes_of(data));
        if (!shape || shape->format == pic::PictureFormat::Zip) continue;  // not a frame, as the loaders skip it
        if (auto refusal = budget.take(*shape)) throw PictureRefused(*refusal);
        frames.push_back({member.attr("filename").cast<std::string>(), shape->format, py::bytes(data)});
    }
    if (frames.empty()) throw PictureRefused("its archive holds no picture");
    return frames;
}

std::vector<Frame> frames_of(const std::string& source, const std::string& bytes) {
    const auto shape = pic::read_shape(bytes);
    if (!shape) throw PictureRefused("it is not a picture the game reads");
    pic::PixelBudget budget;
    if (shape->format == pic::PictureFormat::Zip) return archive_frames(bytes, budget);
    if (auto refusal = budget.take(*shape)) throw PictureRefused(*refusal);
    return {{source, shape->format, py::bytes(bytes)}};
}

// One frame decoded from memory by the first image loader that reads its format so.
py::object decoded(const Frame& frame, const py::kwargs& options) {
    const py::str extension(pic::extension_of(frame.format));
    for (py::handle loader : kivy_image.get().attr("ImageLoader").attr("loaders")) {
        if (!py::bool_(loader.attr("extensions")().attr("__contains__")(extension)) ||
            !py::bool_(loader.attr("can_load_memory")())) {
            continue;
        }
        return loader(frame.name, py::arg("ext") = extension,
                      py::arg("rawdata") = py::module_::import("io").attr("BytesIO")(frame.data),
                      py::arg("inline") = true, py::arg("keep_data") = true, **options);
    }
    throw PictureRefused("no image loader reads it");
}

// The frames as one image, each frame's data naming the address it came from.
py::object image_of(const std::string& source, const std::vector<Frame>& frames, const py::kwargs& options) {
    py::object image;
    py::list data;
    for (const Frame& frame : frames) {
        try {
            image = decoded(frame, options);
        } catch (py::error_already_set& error) {
            if (!error.matches(PyExc_Exception)) throw;
            throw PictureRefused("it cannot be decoded");
        }
        for (py::handle frame_data : image.attr("_data")) {
            frame_data.attr("source") = source;
            data.append(frame_data);
        }
    }
    image.attr("_data") = data;
    image.attr("filename") = source;
    return image;
}

py::object downloaded(const std::string& source, const std::string& site, const py::kwargs& options) {
    std::string bytes;
    {
        tk::ReleasedGil release;
        bytes = pic::fetch_picture(source, site);
    }
    return image_of(source, frames_of(source, bytes), options);
}

// The bytes of a regular file of at most the size a picked avatar may have; nothing is opened otherwise.
std::string file_bytes(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) throw PictureRefused("it is not a regular file");
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > core::avatar::kMaxImageFileBytes) throw PictureRefused("the file is too large");
    std::ifstream file(path, std::ios::binary);
    std::string bytes(size, '\0');
    if (!file.read(bytes.data(), static_cast<std::streamsize>(size))) throw PictureRefused("the file cannot be read");
    return bytes;
}

py::object local(const std::string& path, const py::kwargs& options) {
    std::string bytes;
    {
        tk::ReleasedGil release;
        bytes = file_bytes(path);
    }
    return image_of(path, frames_of(path, bytes), options);
}

// As the image loader reports a failed download: each image waiting for `source` so far gets
// the broken-image picture and an error event (on this worker, as the loader sends it); one
// that asks later gets the same picture, handed over as loaded.
py::object failed(const py::str& source, const py::str& reason) {
    tk::log_warning("The picture %r is not shown: %s.", source, reason);
    py::object loader = kivy_loader.get().attr("Loader");
    py::object error_image = loader.attr("error_image");
    py::list clients = loader.attr("_client");
    py::object error = py::reinterpret_borrow<py::object>(PyExc_ValueError)(reason);
    for (py::handle entry : py::list(clients)) {
        py::tuple waiting = py::reinterpret_borrow<py::tuple>(entry);
        if (!py::object(waiting[0]).equal(source)) continue;
        waiting[1].attr("image") = error_image;
        waiting[1].attr("dispatch")("on_error", py::arg("error") = error);
        clients.attr("remove")(waiting);
    }
    return error_image;
}

}  // namespace

py::object load_picture(const py::str& source, const py::str& site, const py::kwargs& image_options) {
    const std::string text = source;
    try {
        if (pic::has_scheme(text)) return downloaded(text, site, image_options);
        return local(text, image_options);
    } catch (const PictureRefused& refusal) {
        return failed(source, py::str(refusal.what()));
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        return failed(source, py::str(error.value()));
    }
}

}  // namespace quorv::widgetset
