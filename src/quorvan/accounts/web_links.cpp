// The site's pages that the sign-in dialog opens in the browser: the rules, the terms and
// the account page.
#include <string>

#include "quorvan/accounts/account_texts.hpp"
#include "quorvan/accounts/accounts.hpp"
#include "quorvan/accounts/form_support.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::accounts {

namespace {

// Opens one of three site pages from the sign-in dialog, each described by a constant record that
// holds a handler name, two paths and a note. The three handlers differ only in the record they
// pass to open_page, which builds the address, shows the note, asks for the browser and then
// dismisses the dialog. The exported functions give out these handlers with the dialog's state
// already bound.
struct WebPage {
    const char* handler;
    const char* path_chinese;
    const char* path_other;
    Bilingual note;
};

const WebPage kHowToPlay{"open_how", "/how?lang=zh-hans", "/how?lang=en", text::kOpenHow};
const WebPage kTerms{"open_terms", "/terms?lang=zh-hans", "/terms?lang=en", text::kOpenTerms};
// Both paths are the same here, so the language changes only the note.
const WebPage kAccount{"open_delete", "/account/login", "/account/login", text::kOpenAccount};

// The dialog closes whatever the browser did.
void open_page(const WebPage& page, const py::object& state, const py::object& language) {
    // Only the exact value "CHN" picks the Chinese path; None or any other code gets the other
    // one.
    const bool chinese = language.equal(py::str("CHN"));
    py::object address = global("SITE_BASE_URL") + py::str(chinese ? page.path_chinese : page.path_other);
    show_message(in_language(page.note, language));
    guarded(page.handler, [&] { global("open_urls")(address); });
    state.attr("login_popup").attr("dismiss")();
}

void open_how(py::object state, py::object /*instance*/, py::object language) { open_page(kHowToPlay, state, language); }
void open_terms(py::object state, py::object /*instance*/, py::object language) { open_page(kTerms, state, language); }
void open_delete(py::object state, py::object /*instance*/, py::object language) { open_page(kAccount, state, language); }

// State fills the first parameter, and the caller supplies the instance and the language when the
// handler runs, so the language is the one current at that call.
py::object bound(void (*handler)(py::object, py::object, py::object), const char* name, const py::object& state) {
    return toolkit::bind_partial(py::cpp_function(handler, py::name(name)), state);
}

}  // namespace

py::object open_how_handler(const py::object& state) { return bound(&open_how, "open_how", state); }
py::object open_terms_handler(const py::object& state) { return bound(&open_terms, "open_terms", state); }
py::object open_delete_handler(const py::object& state) { return bound(&open_delete, "open_delete", state); }

}  // namespace quorv::quorvan::accounts
