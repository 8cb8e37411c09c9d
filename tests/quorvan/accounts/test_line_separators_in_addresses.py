"""An address holding a Unicode line or paragraph separator: the log escapes these as it escapes
a line feed, and a label draws them as a break or a box, so the e-mail check refuses them as
it refuses the control characters."""
import pytest

FORMS = [("Sign In", "Please enter a valid email address"), ("Register", "Please enter a valid email address"),
         ("Login with code", "Please enter a valid email address"), ("Forgot password", "Please enter a valid email")]


@pytest.mark.parametrize("form", FORMS, ids=[form[0] for form in FORMS])
@pytest.mark.parametrize("email", ["jo\u2028ann@example.com", "jo@exam\u2029ple.com"], ids=["U+2028", "U+2029"])
def test_an_address_holding_a_line_separator_is_refused_before_anything_is_sent(quorvan, dialog, site_server, form,
                                                                                email):
    button, shown = form
    seen = len(site_server.http.requests)
    dialog.open()
    dialog.type(email, "secret77")
    dialog.press(button)
    assert (dialog.status, site_server.http.requests[seen:]) == (shown, [])
