// An address is downloaded under the rule and limits of core/picture; a local file (one of the
// game's own, or one the player picked) must be a regular file of a sane size and is read whole.
// Either way it is decoded from memory by the picture entrance, off the image loader's workers
// (daemon threads, which must not be in the middle of a decode when the interpreter ends): no
// temporary file.
#include "widgetset/picture_loading.hpp"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "core/avatar/upload_limits.hpp"
#include "core/picture/picture_fetch.hpp"
#include "toolkit/module_imports.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/released_gil.hpp"
#include "widgetset/picture_decoding.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

using core::picture::PictureRefused;

PYBIND11_CONSTINIT tk::HeldModule kivy_loader("kivy.loader");
PYBIND11_CONSTINIT tk::HeldModule kivy_image("kivy.core.image");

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

py::bytes local_bytes(const std::string& path) {
    std::string bytes;
    {
        tk::ReleasedGil release;
        bytes = file_bytes(path);
    }
    return py::bytes(bytes);
}

// Decodes take turns: the pictures of a screen come in one after another, each within the
// limits, so the memory of one decode is all they take at once.
std::mutex decode_turn;

py::list decoded(const py::bytes& bytes, const py::str& source) {
    std::unique_lock<std::mutex> turn(decode_turn, std::defer_lock);
    {
        tk::ReleasedGil release;
        turn.lock();
    }
    return picture_frames(bytes, source, {});
}

py::tuple refused(const py::str& source, const py::str& reason) {
    tk::log_warning("The picture %r is not shown: %s.", source, reason);
    return py::make_tuple(py::none(), reason);
}

py::tuple download(const std::string& address, const std::string& site) {
    std::string bytes;
    std::string refusal;
    {
        tk::ReleasedGil release;
        try {
            bytes = core::picture::fetch_picture(address, site);
        } catch (const std::exception& error) {
            refusal = error.what();
        }
    }
    if (!refusal.empty()) return py::make_tuple(py::none(), py::str(refusal));
    return py::make_tuple(py::bytes(bytes), py::none());
}

}  // namespace

py::tuple fetch_picture(const py::str& source, const py::object& site) {
    try {
        py::bytes bytes;
        if (site.is_none()) {
            bytes = local_bytes(source);
        } else {
            const py::tuple downloaded = download(source, py::str(site));
            if (!downloaded[1].is_none()) return refused(source, downloaded[1]);
            bytes = downloaded[0];
        }
        return py::make_tuple(decoded(bytes, source), py::none());
    } catch (const PictureRefused& refusal) {
        return refused(source, py::str(refusal.what()));
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        return refused(source, py::str(error.value()));
    }
}

py::object picture_of(const py::str& source, const py::object& fetched, const py::kwargs& image_options) {
    const py::tuple outcome = fetched;
    if (outcome[1].is_none()) return frames_image(outcome[0], source, image_options);
    py::object picture = kivy_image.get().attr("Image")(
        kivy_loader.get().attr("Loader").attr("error_image").attr("texture"), **image_options);
    picture.attr("_load_error") = py::reinterpret_borrow<py::object>(PyExc_ValueError)(outcome[1]);
    return picture;
}

}  // namespace quorv::widgetset
