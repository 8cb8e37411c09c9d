// AvatarImageUpload: a picked still image, animated GIF or ZIP of frames becomes the upload
// payload, a small PNG or a ZIP of small PNG frames. It is done in two steps: the picture
// entrance decodes the file (on any thread, so the avatar processing runs it on a worker), each
// frame as soon as it is decoded scaled to the size it is written at; the toolkit then renders
// the frames on the UI thread. Sizes, limits and the archive writing are in core/avatar.
#include <algorithm>
#include <string>
#include <vector>

#include "core/avatar/frame_size.hpp"
#include "core/avatar/upload_limits.hpp"
#include "core/avatar/zip_writer.hpp"
#include "core/picture/picture_fetch.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/released_gil.hpp"
#include "widgetset/archive_reading.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/picture_decoding.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;
namespace av = quorv::core::avatar;
namespace pic = quorv::core::picture;

constexpr const char* kInline = "__inline__";  // the name of a picture decoded from memory

[[noreturn]] void raise_avatar_error(const std::string& message) {
    PyErr_SetString(module_global("AvatarImageError").ptr(), message.c_str());
    throw py::error_already_set();
}

// The frames the picture entrance decodes, its refusal raised as a ValueError.
template <typename Decode>
py::list entrance_frames(Decode decode) {
    try {
        return decode();
    } catch (const pic::PictureRefused& refusal) {
        PyErr_SetString(PyExc_ValueError, refusal.what());
        throw py::error_already_set();
    }
}

// A core image of decoded frames, named `source`; its textures are made when first asked for.
py::object core_image(const py::list& frames, const py::str& source) {
    py::kwargs options;
    options["nocache"] = true;  // a picked file may change under the same name
    return module_global("CoreImage")(frames_image(frames, source, options));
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

// Any format the entrance takes decodes, whatever `ext` hints: the bytes tell their format.
py::object load_core_image_from_bytes(const py::object&, const py::object& data, const py::object& /*ext*/) {
    const auto bytes = py::reinterpret_steal<py::bytes>(PyBytes_FromObject(data.ptr()));
    if (!bytes) throw py::error_already_set();
    return core_image(entrance_frames([&] { return single_picture_frames(bytes, kInline, kLocalPictureRule); }),
                      kInline);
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

// The result of `step` for the archive member named `name`; any ordinary error of it becomes the
// refusal naming that member, the error kept as its cause.
template <typename Step>
py::object as_frame_of(const std::string& name, Step step) {
    try {
        return step();
    } catch (py::error_already_set& error) {
        if (!tk::is_ordinary_error(error)) throw;
        const std::string message = "Zip file contains an invalid image frame: " + name;
        py::raise_from(error, module_global("AvatarImageError").ptr(), message.c_str());
        throw py::error_already_set();
    }
}

// The content of `info`, unpacked with what comes out counted; `room` is what the archive's
// members may still unpack to. A member the reader finds damaged or cannot read is read again
// by zipfile, which raises its own error for it (before anything past the limits came out).
py::bytes member_content(const py::object& archive, const pic::ArchiveReader& read, const py::handle& info,
                         std::uint64_t room) {
    const std::string name = py::str(info.attr("filename"));
    const auto limit = std::min(av::kMaxMemberBytes, room);
    const auto content = unpack_listed_member(read, info, limit);
    if (content.outcome == pic::Unpacked::Whole) return py::bytes(content.data);
    if (content.outcome == pic::Unpacked::TooLarge) {
        raise_avatar_error(limit < av::kMaxMemberBytes ? "Uploaded zip file is larger than 200 MB when unpacked."
                                                       : "Zip file contains a file larger than 20 MB: " + name);
    }
    py::bytes data = archive.attr("read")(info);
    if (py::len(data) > limit) raise_avatar_error("Zip file contains a file larger than 20 MB: " + name);
    return data;
}

// The first frame of a decoded member, at the size it is written at; an image from elsewhere
// (a converter's own) is kept as it is.
py::object first_frame_fitted(const py::object& img, const py::object& max_size) {
    py::object frames = py::getattr(img, "image", py::none());
    if (!py::isinstance(frames, module_global("_PictureFrames"))) return img;
    py::list first;
    first.append(fitted_frame(py::list(frames.attr("_data"))[0], max_size.cast<long>()));
    return core_image(first, kInline);
}

// Decoding of an uploaded frame archive: (member name, core image) of each frame kept.
py::list decoded_members(const py::object& cls, const py::object& archive, const py::object& file_path,
                         const py::object& max_size) {
    py::list members = frame_members(cls, archive);
    const py::ssize_t keep =
        std::min(cls.attr("MAX_GIF_FRAMES").cast<py::ssize_t>(), static_cast<py::ssize_t>(members.size()));
    const pic::ArchiveReader read = pic::reader_of_file(
        module_global("os").attr("fsencode")(module_global("os").attr("fspath")(file_path)).cast<std::string>());
    std::uint64_t unpacked = 0;
    py::list decoded;
    for (py::ssize_t i = 0; i < keep; ++i) {
        py::handle info = members[i];
        const std::string name = py::str(info.attr("filename"));
        py::bytes data = member_content(archive, read, info, av::kMaxArchiveBytes - unpacked);
        unpacked += py::len(data);
        const std::string suffix = member_suffix(info.attr("filename"));
        decoded.append(py::make_tuple(name, as_frame_of(name, [&] {
            return first_frame_fitted(cls.attr("load_core_image_from_bytes")(data, suffix.substr(1)), max_size);
        })));
    }
    return decoded;
}

// What `use` gives, with `closable` closed however `use` ends.
template <class Use>
auto used_then_closed(const py::object& closable, Use&& use) {
    decltype(use()) result;
    try {
        result = use();
    } catch (...) {
        tk::unless_python_error([&] { return closable.attr("close")(); });
        throw;
    }
    closable.attr("close")();
    return result;
}

bool file_lists_too_many(const py::object& file_path) {
    py::object file = module_global("io").attr("open")(file_path, "rb");
    return used_then_closed(file, [&] { return lists_too_many(file, av::kMaxArchiveMembers); });
}

py::list decoded_archive(const py::object& cls, const py::object& file_path, const py::object& max_size) {
    py::object zipfile = module_global("zipfile");
    if (!py::bool_(zipfile.attr("is_zipfile")(file_path))) {
        raise_avatar_error("Uploaded zip file is not a valid zip archive.");
    }
    if (file_lists_too_many(file_path)) raise_avatar_error("Uploaded zip file has more than 200 entries.");
    py::object archive = zipfile.attr("ZipFile")(file_path, "r");
    return used_then_closed(archive, [&] { return decoded_members(cls, archive, file_path, max_size); });
}

// On the UI thread: the frame archive of the decoded members.
py::object rendered_archive(const py::object& cls, const py::list& decoded, const py::object& max_size) {
    std::vector<std::string> pngs;
    for (py::handle member : decoded) {
        const std::string name = py::str(member[py::int_(0)]);
        py::object img = member[py::int_(1)];
        pngs.push_back(as_frame_of(name, [&] {
            return cls.attr("texture_to_png_bytes")(img.attr("texture"), max_size);
        }).cast<std::string>());
    }
    return frame_archive(pngs);
}

py::object zip_frames_to_zip_bytes(const py::object& cls, const py::object& file_path, const py::object& max_size) {
    py::object limit = limit_or_default(cls, max_size);
    return rendered_archive(cls, decoded_archive(cls, file_path, limit), limit);
}

// The bytes of a picked image file of at most the size an avatar file may have.
py::bytes image_file_bytes(const py::object& path) {
    const auto size = module_global("os").attr("stat")(path).attr("st_size").cast<std::uint64_t>();
    if (auto refused = av::image_file_limit_error(size)) raise_avatar_error(*refused);
    py::object file = module_global("io").attr("open")(path, "rb");
    const py::bytes bytes =
        used_then_closed(file, [&] { return py::bytes(file.attr("read")(av::kMaxImageFileBytes + 1)); });
    if (auto refused = av::image_file_limit_error(py::len(bytes))) raise_avatar_error(*refused);
    return bytes;
}

// The first step, on any thread: the picked file decoded, as (kind, content) for the second.
// A frame archive gives ("zip", its members' (name, core image)); a GIF ("gif", a core image of
// its first frames); any other file ("png", the core image of its first frame).
py::tuple decode_avatar_file(const py::object& cls, const py::object& file_path) {
    py::object path = module_global("Path")(file_path);
    const std::string suffix = py::str(path.attr("suffix").attr("lower")());
    py::object max_size = cls.attr("MAX_AVATAR_SIZE");
    if (suffix == ".zip") return py::make_tuple("zip", decoded_archive(cls, path, max_size));
    const bool gif = suffix == ".gif";
    const FrameRule rule{gif ? cls.attr("MAX_GIF_FRAMES").cast<long>() : 1, max_size.cast<long>(),
                         pic::kMaxScaledFramePixels};
    py::bytes bytes = image_file_bytes(path);
    const py::str source(path);
    py::object img = core_image(entrance_frames([&] { return single_picture_frames(bytes, source, rule); }), source);
    return py::make_tuple(gif ? "gif" : "png", img);
}

// The second step, on the UI thread: the payload rendered from what decode_avatar_file made.
py::tuple encode_decoded_avatar(const py::object& cls, const py::tuple& decoded) {
    const std::string kind = py::str(decoded[0]);
    py::object max_size = cls.attr("MAX_AVATAR_SIZE");
    if (kind == "zip") return py::make_tuple("avatar.zip", "application/zip", rendered_archive(cls, decoded[1], max_size));
    if (kind == "gif") {
        return py::make_tuple("avatar.zip", "application/zip", cls.attr("gif_to_zip_bytes")(decoded[1], max_size));
    }
    py::bytes png = cls.attr("texture_to_png_bytes")(decoded[1].attr("texture"), max_size);
    return py::make_tuple("avatar.png", "image/png", new_stream(png));
}

py::tuple avatar_to_image_bytes(const py::object& cls, const py::object& file_path) {
    return cls.attr("_encode_decoded_avatar")(cls.attr("_decode_avatar_file")(file_path));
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
        .classmethod("avatar_to_image_bytes", &avatar_to_image_bytes, py::arg("cls"), py::arg("file_path"))
        .classmethod("_decode_avatar_file", &decode_avatar_file, py::arg("cls"), py::arg("file_path"))
        .classmethod("_encode_decoded_avatar", &encode_decoded_avatar, py::arg("cls"), py::arg("decoded"));
    m.attr("AvatarImageUpload") = upload.build();
}

}  // namespace quorv::widgetset
