// RobustImage: an asynchronous image that switches once to its fallback source whenever a load
// fails (a local source that names no file, an address that failed before included), or
// blanks out when it has none. Every picture it shows comes in through fetch_picture and
// picture_of.
#include "core/picture/picture_address.hpp"
#include "core/picture/picture_limits.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/module_imports.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/picture_loading.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// Checked at every texture change, the frames of an animated avatar included.
PYBIND11_CONSTINIT tk::HeldModule kivy_loader("kivy.loader");
PYBIND11_CONSTINIT tk::HeldModule kivy_image_widgets("kivy.uix.image");
PYBIND11_CONSTINIT tk::HeldModule kivy_resources("kivy.resources");
PYBIND11_CONSTINIT tk::HeldModule kivy_cache("kivy.cache");

void base_load_source(const py::object& self) { kivy_image_widgets.get().attr("AsyncImage").attr("_load_source")(self); }

// AsyncImage's load of `found`, with the image loader's work done by picture_of on its worker:
// the picture made of `fetched`, the outcome of fetch_picture. The loader's broken-image
// picture, which a failed load shows, is made here on the UI thread.
void ask_loader(const py::object& self, const py::object& found, const py::object& fetched) {
    kivy_loader.get().attr("Loader").attr("error_image");
    self.attr("_found_source") = found;
    py::object callback = tk::bind_partial(
        py::cpp_function(&picture_of, py::arg("source"), py::arg("fetched")), py::arg("fetched") = fetched,
        py::arg("nocache") = self.attr("nocache"), py::arg("mipmap") = self.attr("mipmap"));
    py::object image = kivy_loader.get().attr("Loader").attr("image")(
        found, py::arg("load_callback") = callback, py::arg("nocache") = self.attr("nocache"),
        py::arg("mipmap") = self.attr("mipmap"), py::arg("anim_delay") = self.attr("anim_delay"));
    self.attr("_coreimage") = image;
    image.attr("bind")(py::arg("on_load") = self.attr("_on_source_load"),
                       py::arg("on_error") = self.attr("_on_source_error"),
                       py::arg("on_texture") = self.attr("_on_tex_change"));
    self.attr("texture") = image.attr("texture");
}

// Each picture is fetched and decoded once, on a worker of its own (a download ends by its
// deadline), for all images that wait for it, and only its outcome goes to the image loader,
// whose two workers would otherwise hold every later picture back behind it. The loading
// picture shows meanwhile. `pending` maps each source being fetched or queued to its images;
// `queued` holds (source, site) of those beyond the fetches allowed at once. The site is None
// for a local file.
void show_fetched(py::dict pending, py::list queued, py::object source, py::object fetched);

void begin_fetch(const py::dict& pending, const py::list& queued, const py::object& source, const py::object& site) {
    tk::call_in_background("Fetching a picture", tk::bind_partial(py::cpp_function(&fetch_picture), source, site),
                           {tk::bind_partial(py::cpp_function(&show_fetched), pending, queued, source)}, py::none(),
                           {py::none(), /*ends_with_session=*/false});
}

long fetches_running(const py::dict& pending, const py::list& queued) {
    return static_cast<long>(py::len(pending)) - static_cast<long>(py::len(queued));
}

void show_fetched(py::dict pending, py::list queued, py::object source, py::object fetched) {
    py::list waiting = pending.attr("pop")(source);
    while (py::len(queued) > 0 && fetches_running(pending, queued) < core::picture::kMaxDownloads) {
        py::tuple next = queued.attr("pop")(0);
        if (py::len(pending[next[0]]) == 0) {
            pending.attr("pop")(next[0]);  // no image waits for it any more
            continue;
        }
        begin_fetch(pending, queued, next[0], next[1]);
    }
    for (py::handle image : waiting) {
        image.attr("_awaited_download") = py::none();
        ask_loader(py::reinterpret_borrow<py::object>(image), source, fetched);
    }
}

void start_fetch(const py::object& self, const py::object& source, const py::object& site) {
    self.attr("_clear_core_image")();
    self.attr("_found_source") = source;
    self.attr("texture") = kivy_loader.get().attr("Loader").attr("loading_image").attr("texture");
    self.attr("_awaited_download") = source;
    py::dict pending = self.attr("_downloads");
    py::list queued = self.attr("_queued_downloads");
    if (pending.contains(source)) {
        py::list(pending[source]).append(self);
        return;
    }
    const bool at_limit = fetches_running(pending, queued) >= core::picture::kMaxDownloads;
    py::list waiting;
    waiting.append(self);
    pending[source] = waiting;
    if (at_limit) {
        queued.append(py::make_tuple(source, site));
    } else {
        begin_fetch(pending, queued, source, site);
    }
}

// A picture the image loader holds already (loaded, or being loaded for another image) is
// neither fetched nor decoded again: the loader hands it over without a load of its own, so the
// outcome given here is never used.
void load_found(const py::object& self, const py::object& found, const py::object& site) {
    if (!kivy_cache.get().attr("Cache").attr("get")("kv.loader", found).is_none()) {
        return ask_loader(self, found, py::make_tuple(py::list(), py::str("it was not fetched")));
    }
    start_fetch(self, found, site);
}

// A new source supersedes the fetch the image waited for: its outcome no longer comes here.
void stop_waiting(const py::object& self) {
    py::object awaited = self.attr("_awaited_download");
    if (awaited.is_none()) return;
    self.attr("_awaited_download") = py::none();
    py::dict pending = self.attr("_downloads");
    if (pending.contains(awaited)) py::list(pending[awaited]).attr("remove")(self);
}

// An address that no picture is taken from is not fetched at all: it fails at once, as a
// local source that names no file does.
void load_source(py::object self, const py::args&) {
    stop_waiting(self);
    py::object source = self.attr("source");
    if (!py::bool_(source)) return base_load_source(self);
    const std::string text = py::str(source);
    if (!core::picture::has_scheme(text)) {
        py::object found = kivy_resources.get().attr("resource_find")(source);
        if (found.is_none()) return base_load_source(self);
        return load_found(self, found, py::none());
    }
    const py::str site(self.attr("site_address"));
    if (!core::picture::is_picture_address(text, site.cast<std::string>())) {
        tk::log_warning("The picture %r is not shown: its address is not one pictures are taken from.", source);
        self.attr("_clear_core_image")();
        return;
    }
    load_found(self, source, site);
}

// The loader hands the outcome of a load over on the UI thread: a failed one (see picture_of)
// is shown as AsyncImage shows a load error.
void source_loaded(py::object self, const py::args& args) {
    py::object core = self.attr("_coreimage");
    if (core.is_none()) return;
    py::object picture = core.attr("image");
    py::object error = py::getattr(picture, "_load_error", py::none());
    if (error.is_none()) {
        kivy_image_widgets.get().attr("AsyncImage").attr("_on_source_load")(self, *args);
        return;
    }
    self.attr("texture") = picture.attr("texture");
    self.attr("dispatch")("on_error", error);
}

void apply_fallback(py::object self, const py::args&) {
    if (py::bool_(self.attr("_in_fallback"))) return;
    py::object fallback = self.attr("fallback_source");
    if (!py::bool_(fallback)) {
        self.attr("texture") = py::none();
        return;
    }
    if (py::object(self.attr("source")).equal(fallback)) return;  // the fallback itself failed: stop here
    self.attr("_in_fallback") = true;
    try {
        self.attr("source") = fallback;
    } catch (...) {
        self.attr("_in_fallback") = false;
        throw;
    }
    self.attr("_in_fallback") = false;
}

// The image loader keeps its broken-image picture for an address whose download failed and
// hands it over as loaded the next time, without an error event.
bool shows_broken_image(const py::object& self) {
    py::object texture = self.attr("texture");
    return !texture.is_none() && texture.is(kivy_loader.get().attr("Loader").attr("error_image").attr("texture"));
}

// Loads that fail without an error event: a local source that names no file (AsyncImage gives
// up on it) and the loader's broken-image picture. Runs after AsyncImage's own handlers of the
// source and the texture.
void check_loaded(py::object self, const py::args&) {
    if (!py::bool_(self.attr("source"))) return;
    if (self.attr("_found_source").is_none() || shows_broken_image(self)) {
        tk::schedule_once(self.attr("_apply_fallback"), 0.0);
    }
}

// True when `next` is another frame of the core image's animation with the same pixels as the
// frame shown: an avatar that holds a pose over two frames is not drawn again for the second.
bool shows_same_frame(const py::object& shown, const py::object& next, const py::object& core) {
    if (shown.is_none() || next.is_none() || shown.is(next)) return false;
    // The picture animated may be one made from a texture alone, with no frame data (the
    // loader's broken-image picture, handed over when a download fails).
    const py::object image = core.attr("image");
    const py::object texture_list = py::getattr(image, "textures", py::none());
    const py::object frame_list = py::getattr(image, "_data", py::none());
    if (!py::isinstance<py::list>(texture_list) || !py::isinstance<py::list>(frame_list)) return false;
    const auto textures = py::reinterpret_borrow<py::list>(texture_list);
    const auto frames = py::reinterpret_borrow<py::list>(frame_list);
    if (py::len(textures) != py::len(frames)) return false;
    long shown_at = -1;
    long next_at = -1;
    for (std::size_t i = 0; i < py::len(textures); ++i) {
        py::object texture = textures[i];
        if (texture.is(shown)) shown_at = static_cast<long>(i);
        if (texture.is(next)) next_at = static_cast<long>(i);
    }
    if (shown_at < 0 || next_at < 0) return false;
    py::object shown_pixels = py::getattr(frames[shown_at], "data", py::none());
    py::object next_pixels = py::getattr(frames[next_at], "data", py::none());
    return !shown_pixels.is_none() && py::tuple(shown.attr("size")).equal(py::tuple(next.attr("size"))) &&
           shown_pixels.equal(next_pixels);
}

void follow_texture(py::object self, const py::args&) {
    py::object core = self.attr("_coreimage");
    if (!py::bool_(core)) return;
    py::object next = core.attr("texture");
    if (!shows_same_frame(self.attr("texture"), next, core)) self.attr("texture") = next;
}

}  // namespace

void declare_robust_image(py::module_& m) {
    tk::ClassBuilder image("RobustImage", py::str(m.attr("__name__")), {m.attr("AsyncImage")});
    image.attribute("fallback_source", text_property(""))
        .attribute("_in_fallback", flag_property(false))
        .attribute("site_address", py::str(""))  // the site's web address: pictures on its origin are taken
        .attribute("_downloads", py::dict())       // of every image: the source being fetched -> its images
        .attribute("_queued_downloads", py::list())
        .attribute("_awaited_download", py::none())
        .init([](py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
            super_init(self, kwargs);
            bind_each(self, {{"on_error", self.attr("_on_error")},
                             {"source", self.attr("_check_loaded")},
                             {"texture", self.attr("_check_loaded")}});
            self.attr("_check_loaded")();
        })
        .method("_on_error", [](py::object self, const py::args&) { tk::schedule_once(self.attr("_apply_fallback"), 0.0); })
        .method("_load_source", &load_source)
        .method("_on_source_load", &source_loaded)
        .method("_on_tex_change", &follow_texture)
        .method("_check_loaded", &check_loaded)
        .method("_apply_fallback", &apply_fallback);
    m.attr("RobustImage") = image.build();
}

}  // namespace quorv::widgetset
