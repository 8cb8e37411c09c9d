"""Signed access and refresh tokens (HS256 JWTs with an expiry), as the game server issues them."""
import secrets
import time
import uuid

import jwt


class TokenIssuer:
    def __init__(self, access_lifetime=300, refresh_lifetime=7 * 86400):
        self.access_lifetime = access_lifetime
        self.refresh_lifetime = refresh_lifetime
        self._secret = secrets.token_hex(32)
        self._revoked = set()  # jti of refresh tokens given back at sign-out

    def issue(self, user_id, kind, lifetime=None):
        """A token of `kind` ("access" or "refresh"); a negative lifetime makes an expired one."""
        if lifetime is None:
            lifetime = self.access_lifetime if kind == "access" else self.refresh_lifetime
        now = int(time.time())
        claims = {"token_type": kind, "user_id": user_id, "jti": uuid.uuid4().hex, "iat": now, "exp": now + lifetime}
        return jwt.encode(claims, self._secret, algorithm="HS256")

    def pair(self, user_id):
        return self.issue(user_id, "access"), self.issue(user_id, "refresh")

    def user_of(self, token, kind):
        """The user id a valid, unexpired, unrevoked token of `kind` names, else None."""
        try:
            claims = jwt.decode(token, self._secret, algorithms=["HS256"])
        except (jwt.InvalidTokenError, TypeError):
            return None
        if claims.get("token_type") != kind or claims.get("jti") in self._revoked:
            return None
        return claims.get("user_id")

    def user_named(self, token):
        """The user id a token this issuer signed names, expired or revoked since or not (for
        the tests' counts of what a user sent), else None."""
        try:
            return jwt.decode(token, self._secret, algorithms=["HS256"], options={"verify_exp": False}).get("user_id")
        except (jwt.InvalidTokenError, TypeError):
            return None

    def revoke(self, refresh_token):
        try:
            claims = jwt.decode(refresh_token, self._secret, algorithms=["HS256"], options={"verify_exp": False})
        except (jwt.InvalidTokenError, TypeError):
            return False
        self._revoked.add(claims.get("jti"))
        return True
