"""The site's password reset request, outside the REST interface: it answers alike for known
and unknown addresses, and mails (records) a reset only for a registered one."""
from .replies import answer, body_of


def install(server):
    world = server.world

    def password_reset(request):
        body = body_of(request)
        email = body.get("email")
        if not isinstance(email, str) or "@" not in email:
            return answer(400, error={"email": ["Enter a valid email address."]})
        with world.lock:
            if world.account_by_email(email) is not None:
                world.password_reset_mails.append((email, body.get("language")))
        return answer(200, message="If the address is registered, a reset mail is on its way.")

    server.http.route("POST", "/auth/password-reset/", password_reset)
