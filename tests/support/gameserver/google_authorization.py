"""A stand-in of Google's authorization endpoint, on the stand-in's own host.

It checks the authorization-code request with PKCE as the sign-in flows must send it (the
eight parameters in their order, S256), then redirects the browser to the redirect address
with a fresh code and the state, or with world.provider_refusal as the error. The code is
entered in world.google_codes with its challenge, so the game server's Google exchange
accepts it only with the matching verifier and redirect address."""
import re
import secrets
from urllib.parse import parse_qsl, urlencode

from support.http_standin import Reply

PATH = "/o/oauth2/v2/auth"
PARAMETERS = ("client_id", "redirect_uri", "response_type", "scope", "state", "code_challenge",
              "code_challenge_method", "prompt")
REDIRECTS = re.compile(r"(http://localhost:\d+/callback|[a-z0-9.-]+\.[a-z0-9-]+:/oauth2redirect)\Z")
B64URL_43 = re.compile(r"[A-Za-z0-9_-]{43}\Z")


def problems_of(pairs):
    """What is wrong with the request's parameters, as a list of texts."""
    names = tuple(name for name, _ in pairs)
    if names != PARAMETERS:
        return [f"parameters {names}, expected {PARAMETERS}"]
    values = dict(pairs)
    expected = {"response_type": "code", "scope": "openid email profile", "code_challenge_method": "S256",
                "prompt": "select_account"}
    found = [f"{name}={values[name]!r}" for name, value in expected.items() if values[name] != value]
    if not REDIRECTS.match(values["redirect_uri"]):
        found.append(f"redirect_uri={values['redirect_uri']!r}")
    if not B64URL_43.match(values["code_challenge"]):
        found.append("code_challenge is not 43 characters of base64url")
    if len(values["state"]) != 22:
        found.append("state is not 22 characters")
    return found


def install(server):
    world = server.world

    def authorize(request):
        pairs = parse_qsl(request.raw_query)
        found = problems_of(pairs)
        if found:
            return Reply(status=400, body="; ".join(found).encode("utf-8"))
        values = dict(pairs)
        with world.lock:
            if world.provider_refusal:
                answer = {"error": world.provider_refusal, "state": values["state"]}
            else:
                code = "gc-" + secrets.token_urlsafe(12)
                world.google_codes[code] = world.provider_identity
                world.google_challenges[code] = (values["code_challenge"], values["redirect_uri"])
                answer = {"code": code, "state": values["state"]}
        return Reply(status=302, headers={"Location": values["redirect_uri"] + "?" + urlencode(answer)})

    server.http.route("GET", PATH, authorize)
