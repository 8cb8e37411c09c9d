"""The site's start page of Sign in with Apple, "/account/apple/start/".

It plays the whole Apple side at once: a desktop start ("platform", "local_redirect_uri",
"desktop_state") is sent back to the loopback address, an Android start ("platform",
"mobile_state") to the app's scheme, each with a fresh login ticket for
world.provider_identity and the state, or with world.provider_refusal as the error. The
ticket is entered in world.apple_tickets, which the Apple exchange redeems."""
import secrets
from urllib.parse import parse_qsl, urlencode

from support.http_standin import Reply

PATH = "/account/apple/start/"
DESKTOP = ("platform", "local_redirect_uri", "desktop_state")
MOBILE = ("platform", "mobile_state")
APP_REDIRECT = "quorvan:/appleauth"


def install(server):
    world = server.world

    def start(request):
        pairs = parse_qsl(request.raw_query)
        names, values = tuple(name for name, _ in pairs), dict(pairs)
        if names == DESKTOP and values["platform"] == "desktop" and values["local_redirect_uri"].startswith(
                "http://localhost:"):
            target, state, extra = values["local_redirect_uri"], values["desktop_state"], {"platform": "desktop"}
        elif names == MOBILE and values["platform"] in ("android", "ios"):
            target, state, extra = APP_REDIRECT, values["mobile_state"], {}
        else:
            return Reply(status=400, body=f"unexpected start query {names}".encode("utf-8"))
        with world.lock:
            if world.provider_refusal:
                answer = {"error": world.provider_refusal, "state": state}
            else:
                ticket = "at-" + secrets.token_urlsafe(12)
                world.apple_tickets[ticket] = world.provider_identity
                answer = {**extra, "apple_login_ticket": ticket, "state": state}
        return Reply(status=302, headers={"Location": target + "?" + urlencode(answer)})

    server.http.route("GET", PATH, start)
