// AvatarImageUpload: a picked still image, animated GIF or ZIP of frames becomes the upload
// payload, a small PNG or a ZIP of small PNG frames. The toolkit decodes and renders on the
// UI thread; sizes, limits and the archive writing are in core/avatar.
#include <algorithm>
#include <string>
#include <vector>

#include "core/avatar/frame_size.hpp"
#include "core/avatar/upload_limits.hpp"
#include "core/avatar/zip_writer.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/released_gil.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;
namespace av = quorv::core::avatar;

[[noreturn]] void raise_avatar_error(const std::string& message) {
    PyErr_SetString(module_global("AvatarImageError").ptr(), message.c_str());
    throw py::error_already_set();
}

py::object limit_or_default(const py::object& cls, const py::object& max_size) {
    return max_size.is_none() ? cls.attr("MAX_AVATAR_SIZE") : max_size;
}

py::object new_stream(const py::bytes& content) {
    py::object stream = module_global("io").attr("BytesIO")(content);
    stream.attr("seek")(0);
    return stream;
}

// The archive of `pngs` named frame_0000.png, frame_0001.png, ... in order, as a stream at 0.
py::object frame_archive(const std::vector<std::string>& pngs) {
    std::string archive;
    {
        toolkit::ReleasedGil unlocked;
        av::ZipWriter writer;
        for (std::size_t i = 0; i < pngs.size(); ++i) writer.add(av::frame_member_name(static_cast<int>(i)), pngs[i]);
        archive = writer.finish();
    }
    return new_stream(py::bytes(archive));
}

py::bytes texture_to_png_bytes(const py::object& cls, const py::object& texture, const py::object& max_size) {
    py::object size = texture.attr("size");
    const av::PixelSize out = av::scaled_size(py::int_(size[py::int_(0)]).cast<long>(),
                                              py::int_(size[py::int_(1)]).cast<long>(),
                                              py::int_(limit_or_default(cls, max_size)).cast<long>());
    py::tuple out_size = py::make_tuple(out.width, out.height);
    py::object fbo = module_global("Fbo")(py::arg("size") = out_size);
    fbo.attr("add")(module_global("ClearColor")(0, 0, 0, 0));
    fbo.attr("add")(module_global("ClearBuffers")());
    fbo.attr("add")(module_global("Color")(1, 1, 1, 1));
    fbo.attr("add")(module_global("Rectangle")(py::arg("texture") = texture, py::arg("pos") = py::make_tuple(0, 0),
                                               py::arg("size") = out_size));
    fbo.attr("draw")();
    py::object stream = module_global("io").attr("BytesIO")();
    fbo.attr("texture").attr("save")(stream, py::arg("flipped") = true, py::arg("fmt") = "png");
    stream.attr("seek")(0);
    return stream.attr("read")();
}

py::object load_core_image_from_bytes(const py::object&, const py::object& data, const py::object& ext) {
    return module_global("CoreImage")(new_stream(data), py::arg("ext") = ext);
}

// The frames of a decoded animation: the image's own list, else its loader's, else its one texture.
py::list frames_of(const py::object& img) {
    py::object frames = py::getattr(img, "textures", py::none());
    if (!py::bool_(frames)) frames = py::getattr(py::getattr(img, "image", py::none()), "textures", py::none());
    if (py::bool_(frames)) return list_copy(frames);
    py::list one;
    one.append(img.attr("texture"));
    return one;
}

py::object gif_to_zip_bytes(const py::object& cls, const py::object& img, const py::object& max_size) {
    const py::ssize_t keep = cls.attr("MAX_GIF_FRAMES").cast<py::ssize_t>();
    py::list frames = frames_of(img);
    std::vector<std::string> pngs;
    for (py::ssize_t i = 0; i < std::min(keep, static_cast<py::ssize_t>(frames.size())); ++i) {
        pngs.push_back(cls.attr("texture_to_png_bytes")(frames[i], max_size).cast<std::string>());
    }
    return frame_archive(pngs);
}

// The suffix of a member name by the rule of pathlib, lower-cased.
std::string member_suffix(const py::handle& name) {
    return py::str(module_global("Path")(name).attr("suffix").attr("lower")()).cast<std::string>();
}

bool skipped_member(const std::string& name) {
    const std::string final_component = py::str(module_global("Path")(name).attr("name"));
    return final_component.starts_with('.') || name.starts_with("__MACOSX/");
}

// The image members of the archive, in central-directory order, after the refusals that need
// nothing but the names and declared sizes.
py::list frame_members(const py::object& cls, const py::object& archive) {
    py::list entries = archive.attr("infolist")();
    py::list members;
    for (py::handle info : entries) {
        if (!py::str(info.attr("filename")).cast<std::string>().ends_with('/')) members.append(info);
    }
    if (members.empty()) raise_avatar_error("Uploaded zip file is empty.");
    py::object allowed = cls.attr("ALLOWED_FRAME_EXTS");
    py::list frames;
    for (py::handle info : members) {
        const std::string name = py::str(info.attr("filename"));
        if (skipped_member(name)) continue;
        if (!allowed.contains(py::str(member_suffix(info.attr("filename"))))) {
            raise_avatar_error("Zip file contains a non-image file: " + name);
        }
        frames.append(info);
    }
    if (frames.empty()) raise_avatar_error("Uploaded zip file does not contain valid image frames.");
    std::vector<av::ArchiveEntry> sizes;
    for (py::handle info : entries) {
        sizes.push_back({py::str(info.attr("filename")), info.attr("file_size").cast<std::uint64_t>()});
    }
    if (auto refused = av::archive_limit_error(sizes)) raise_avatar_error(*refused);
    return frames;
}

py::bytes member_to_png(const py::object& cls, const py::object& archive, const py::handle& info,
                        const py::object& max_size) {
    py::object data = archive.attr("read")(info);  // read errors reach the caller as zipfile raises them
    const std::string suffix = member_suffix(info.attr("filename"));
    try {
        py::object img = cls.attr("load_core_image_from_bytes")(data, suffix.substr(1));
        return cls.attr("texture_to_png_bytes")(img.attr("texture"), max_size);
    } catch (py::error_already_set& error) {
        if (!tk::is_ordinary_error(error)) throw;
        const std::string message =
            "Zip file contains an invalid image frame: " + py::str(info.attr("filename")).cast<std::string>();
        py::raise_from(error, module_global("AvatarImageError").ptr(), message.c_str());
        throw py::error_already_set();
    }
}

py::object frames_from_archive(const py::object& cls, const py::object& archive, const py::object& max_size) {
    py::list members = frame_members(cls, archive);
    const py::ssize_t keep = std::min(cls.attr("MAX_GIF_FRAMES").cast<py::ssize_t>(), static_cast<py::ssize_t>(members.size()));
    std::vector<std::string> pngs;
    for (py::ssize_t i = 0; i < keep; ++i) pngs.push_back(member_to_png(cls, archive, members[i], max_size));
    return frame_archive(pngs);
}

py::object zip_frames_to_zip_bytes(const py::object& cls, const py::object& file_path, const py::object& max_size) {
    py::object zipfile = module_global("zipfile");
    if (!py::bool_(zipfile.attr("is_zipfile")(file_path))) {
        raise_avatar_error("Uploaded zip file is not a valid zip archive.");
    }
    py::object archive = zipfile.attr("ZipFile")(file_path, "r");
    py::object stream;
    try {
        stream = frames_from_archive(cls, archive, max_size);
    } catch (...) {
        tk::unless_python_error([&] { return archive.attr("close")(); });
        throw;
    }
    archive.attr("close")();
    return stream;
}

py::tuple avatar_to_image_bytes(const py::object& cls, const py::object& file_path) {
    py::object path = module_global("Path")(file_path);
    const std::string suffix = py::str(path.attr("suffix").attr("lower")());
    py::object ext = suffix.empty() ? py::object(py::none()) : py::object(py::str(suffix.substr(1)));
    py::object max_size = cls.attr("MAX_AVATAR_SIZE");
    if (suffix == ".zip") {
        return py::make_tuple("avatar.zip", "application/zip", cls.attr("zip_frames_to_zip_bytes")(path, max_size));
    }
    const auto size = module_global("os").attr("stat")(path).attr("st_size").cast<std::uint64_t>();
    if (auto refused = av::image_file_limit_error(size)) raise_avatar_error(*refused);
    py::object img = module_global("CoreImage")(py::str(path), py::arg("ext") = ext);
    if (suffix == ".gif") {
        return py::make_tuple("avatar.zip", "application/zip", cls.attr("gif_to_zip_bytes")(img, max_size));
    }
    py::bytes png = cls.attr("texture_to_png_bytes")(img.attr("texture"), max_size);
    return py::make_tuple("avatar.png", "image/png", new_stream(png));
}

}  // namespace

void declare_avatar_upload(py::module_& m) {
    for (const char* name : {"io", "zipfile"}) m.attr(name) = py::module_::import(name);
    m.attr("Path") = import_name("pathlib", "Path");
    m.attr("CoreImage") = import_name("kivy.core.image", "Image");
    for (const char* name : {"Fbo", "ClearColor", "ClearBuffers"}) m.attr(name) = import_name("kivy.graphics", name);
    declare_class(m, "AvatarImageError", {py::reinterpret_borrow<py::object>(PyExc_ValueError)});
    tk::ClassBuilder upload("AvatarImageUpload", py::str(m.attr("__name__")), {tk::object_type()});
    py::object none = py::none();
    upload.attribute("MAX_AVATAR_SIZE", py::int_(256))
        .attribute("MAX_GIF_FRAMES", py::int_(20))
        .attribute("ALLOWED_FRAME_EXTS", text_set({".png", ".jpg", ".jpeg", ".bmp", ".gif"}))
        .classmethod("texture_to_png_bytes", &texture_to_png_bytes, py::arg("cls"), py::arg("texture"),
                     py::arg("max_size") = none)
        .classmethod("load_core_image_from_bytes", &load_core_image_from_bytes, py::arg("cls"), py::arg("data"),
                     py::arg("ext"))
        .classmethod("gif_to_zip_bytes", &gif_to_zip_bytes, py::arg("cls"), py::arg("img"), py::arg("max_size") = none)
        .classmethod("zip_frames_to_zip_bytes", &zip_frames_to_zip_bytes, py::arg("cls"), py::arg("file_path"),
                     py::arg("max_size") = none)
        .classmethod("avatar_to_image_bytes", &avatar_to_image_bytes, py::arg("cls"), py::arg("file_path"));
    m.attr("AvatarImageUpload") = upload.build();
}

}  // namespace quorv::widgetset
