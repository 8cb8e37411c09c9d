"""Sign-in with an outside identity: public client ids and the Google and Apple exchanges.

A test makes a provider's result valid by entering it in world.google_codes (code -> e-mail)
or world.apple_tickets (ticket or identity token -> e-mail)."""
import base64
import hashlib

from .replies import answer, body_of

PLATFORMS = ("desktop", "android", "ios")


def s256(verifier):
    """The PKCE challenge of a verifier (RFC 7636, S256)."""
    digest = hashlib.sha256(str(verifier).encode("utf-8")).digest()
    return base64.urlsafe_b64encode(digest).rstrip(b"=").decode("ascii")


def install(server):
    world, tokens = server.world, server.tokens

    def account_for(email):
        return world.account_by_email(email) or world.add_account(email, "", nickname=email.split("@")[0])

    def client_id(provider):
        def handler(request):
            platform = request.params["platform"]
            if platform not in PLATFORMS:
                return answer(404, error="Unknown platform.")
            return answer(200, **{f"{provider}_client_id": f"quorvan-{provider}-{platform}"})
        return handler

    def google(request):
        body = body_of(request)
        code = body.get("code")
        email = world.google_codes.pop(code, None)
        if email is None or not body.get("code_verifier") or not body.get("redirect_uri"):
            return answer(400, error="invalid_grant")
        if code in world.google_challenges:  # issued by the stand-in authorization endpoint
            challenge, redirect_uri = world.google_challenges.pop(code)
            if s256(body["code_verifier"]) != challenge or body["redirect_uri"] != redirect_uri:
                return answer(400, error="invalid_grant")
        access, refresh = tokens.pair(account_for(email).user_id)
        return answer(200, message="Signed in.", access_token=access, refresh_token=refresh)

    def apple(request):
        body = body_of(request)
        email = world.apple_tickets.pop(body.get("apple_login_ticket") or body.get("id_token"), None)
        if email is None:
            return answer(400, success=False, error="The Apple sign-in could not be confirmed.")
        access, refresh = tokens.pair(account_for(email).user_id)
        pair = {"access_token": access, "refresh_token": refresh} if world.apple_sends_refresh else {"access_token": access}
        return answer(200, success=True, **pair)

    server.route("GET", "/auth/gclientid/<platform>/", client_id("google"))
    server.route("GET", "/auth/aclientid/<platform>/", client_id("apple"))
    server.route("POST", "/auth/google/callback/", google)
    server.route("POST", "/auth/apple/mobile/", apple)
