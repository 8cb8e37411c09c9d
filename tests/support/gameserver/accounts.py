"""E-mail accounts: registration, mailed codes, sign-in and out, token refresh, password,
account deletion and session activation."""
import uuid

from .replies import answer, body_of


def install(server):
    world, tokens = server.world, server.tokens

    def signed_in_pair(account):
        access, refresh = tokens.pair(account.user_id)
        return {"access_token": access, "refresh_token": refresh}

    def register(request):
        body = body_of(request)
        email, password = str(body.get("email") or ""), str(body.get("password") or "")
        if "@" not in email:
            return answer(400, error={"email": ["Enter a valid email address."]})
        if world.account_by_email(email) is not None:
            return answer(400, error={"email": ["A user with that email already exists."]})
        if len(password) < 8:
            return answer(400, error={"password": ["This password is too short."]})
        world.add_account(email, password, nickname=body.get("nickname") or "Player",
                          language=body.get("language") or "en", app_name=body.get("app_name") or "", verified=False)
        world.mail_code(email)
        return answer(201, message="Registration successful. A code was sent to your e-mail.")

    def verify_code(request):
        body = body_of(request)
        email = body.get("email")
        account = world.account_by_email(email)
        if account is None or world.mail_codes.get(email) != body.get("code"):
            return answer(400, error="Invalid or expired code.")
        del world.mail_codes[email]
        account.verified = True
        return answer(200, message="E-mail confirmed.", **signed_in_pair(account))

    def resend_code(request):
        email = body_of(request).get("email")
        if world.account_by_email(email) is None:
            return answer(404, error="No account uses this e-mail address.")
        world.mail_code(email)
        return answer(200, message="A new code was sent to your e-mail.")

    def login(request):
        body = body_of(request)
        account = world.account_by_email(body.get("email"))
        if account is None or account.password != body.get("password"):
            return answer(401, message="Invalid e-mail or password.")
        if not account.verified:
            return answer(403, message="Please confirm your e-mail address first.")
        return answer(200, message="Signed in.", **signed_in_pair(account))

    def logout(request, account):
        refresh = body_of(request).get("refresh")
        if not refresh or not tokens.revoke(refresh):
            return answer(400, message="A refresh token is required.")
        return answer(205)

    def refresh(request):
        user_id = tokens.user_of(body_of(request).get("refresh"), "refresh")
        if user_id not in world.accounts:
            return answer(401, detail="Token is invalid or expired", code="token_not_valid")
        return answer(200, access=tokens.issue(user_id, "access"))

    def cancel(request, account):
        world.cancellations.append({"user_id": account.user_id, **body_of(request)})
        del world.accounts[account.user_id]
        return answer(200, message="Account deleted.")

    def change_password(request, account):
        body = body_of(request)
        if body.get("current_password") != account.password:
            return answer(400, ok=False, error="The current password is not correct.")
        new = body.get("new_password") or ""
        if new != body.get("confirm_password"):
            return answer(400, ok=False, error={"non_field_errors": ["The two passwords differ."]})
        if len(new) < 8:
            return answer(400, ok=False, error={"non_field_errors": ["This password is too short."]})
        account.password = new
        return answer(200, ok=True, message="Password changed.")

    def activate_session(request, account):
        device_id = request.headers.get("x-device-id")
        if not device_id:
            return answer(400, ok=False, error="A device id is required.")
        session_id = uuid.uuid4().hex
        world.sessions[session_id] = (account.user_id, device_id)
        account.status = "online"
        return answer(200, ok=True, session_id=session_id)

    server.route("POST", "/register/", register)
    server.route("POST", "/auth/verify-code/", verify_code)
    server.route("POST", "/auth/resend-email-code/", resend_code)
    server.route("POST", "/login/", login)
    server.route("POST", "/logout/", logout, signed_in=True)
    server.route("POST", "/token/refresh/", refresh)
    server.route("POST", "/account/cancel/", cancel, signed_in=True)
    server.route("POST", "/auth/change_password_app/", change_password, signed_in=True)
    server.route("POST", "/session/activate/", activate_session, signed_in=True)
