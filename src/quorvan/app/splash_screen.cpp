// SplashScreen: shown while the application starts.
#include "quorvan/app/app.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::app {

void register_splash(py::module_&) {
    toolkit::ClassBuilder builder("SplashScreen", kModuleName, {global("Screen")});
    // Member: constructor (**kwargs), which builds the splash screen's widgets.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::app
