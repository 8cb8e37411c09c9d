"""The signed-in player's data: game parameters, profile, progress, saved game, avatar, feedback."""
import datetime
from email.parser import BytesParser
from email.policy import HTTP

from support.http_standin import Reply

from .replies import answer, body_of

PROFILE_FIELDS = ("app_name", "language", "avatar", "nickname", "last_login_date", "consecutive_login_days")
ROUND_FIELDS = ("table_score", "bottom_score", "last_trick_length")
GAME_STATE_FIELDS = ("game_state_id", "game_state_load_count", "game_state_total_score")
MAX_AVATAR_BYTES = 256 * 1024
MEDIA = "/media/avatars"  # the site's own path of the uploaded avatars, outside the API
LOGIN_BONUS_EXP = 20


def multipart_parts(request):
    """name -> {"filename", "content_type", "data"} of a multipart/form-data body."""
    content_type = request.headers.get("content-type", "")
    if not content_type.startswith("multipart/form-data"):
        return {}
    message = BytesParser(policy=HTTP).parsebytes(b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + request.body)
    return {
        part.get_param("name", header="content-disposition"): {
            "filename": part.get_filename(), "content_type": part.get_content_type(),
            "data": part.get_payload(decode=True)}
        for part in message.iter_parts()
    }


def apply_progress(account, body):
    """Takes the player records given as whole numbers (the values to hold, so a repeat changes
    nothing), a round report (the figures the profile then carries; the round itself counts
    through the records the game sends after it), and the daily bonus."""
    progress = account.progress
    for key, value in body.items():
        if key in progress and isinstance(value, int) and not isinstance(value, bool):
            progress[key] = value
    for key in ROUND_FIELDS:
        if key in body:
            account.last_round[key] = body[key]
    if body.get("bonus_exp") == "login":
        today = datetime.date.today().isoformat()
        if account.last_bonus_date == today:
            return "The login bonus was already claimed today."
        account.last_bonus_date = today
        progress["current_exp"] += LOGIN_BONUS_EXP
    while progress["current_exp"] >= progress["next_level_exp"]:
        progress["current_exp"] -= progress["next_level_exp"]
        progress["current_level"] += 1
    return None


def install(server):
    world = server.world
    world.game_params["network"] = {"web_base": server.url, "ws_base": server.socket_url + "/ws"}

    def game_params(request, account):
        return answer(200, payload=world.game_params)

    def data_profile(request, account):
        return answer(200, user=account.user_record())

    def update_profile(request, account):
        body = body_of(request)
        for key in PROFILE_FIELDS:
            if key in body:
                setattr(account, key, body[key])
        return answer(200, profile=account.profile())

    def update_progress(request, account):
        refusal = apply_progress(account, body_of(request))
        if refusal:
            return answer(400, error=refusal)
        return answer(200, profile=dict(account.progress))

    def game_state(request, account):
        state = account.game_state
        return answer(200, user={"game_state_id": state["game_state_id"],
                                 "game_state_load_count": state["game_state_load_count"]})

    def update_game_state(request, account):
        body = body_of(request)
        account.game_state.update({key: body[key] for key in GAME_STATE_FIELDS if key in body})
        return answer(200, profile=dict(account.game_state))

    def avatar(request, account):
        part = multipart_parts(request).get("avatar")
        if part is None or part["filename"] is None:
            return answer(400, error="An avatar file is required.")
        if len(part["data"]) > MAX_AVATAR_BYTES:
            return answer(413, error="The avatar file is too large.")
        account.avatar_upload = part
        # A real server names the stored picture by the absolute address that serves it.
        account.avatar = f"{server.url}{MEDIA}/{account.user_id}/{part['filename']}"
        return answer(200, message="Avatar updated.", avatar=account.avatar)

    def uploaded_avatar(request):
        with world.lock:
            account = world.accounts.get(int(request.params["user_id"])) if request.params["user_id"].isdigit() else None
            upload = account.avatar_upload if account is not None else None
        if upload is None or upload["filename"] != request.params["filename"]:
            return Reply(status=404, json={"detail": "Not found."})
        return Reply(body=upload["data"], headers={"Content-Type": upload["content_type"]})

    def feedback(request, account):
        body = body_of(request)
        if not body.get("message"):
            return answer(400, ok=False, error="A message is required.")
        world.feedback.append({"user_id": account.user_id, **body})
        return answer(200, ok=True)

    server.route("GET", "/gameparams/", game_params, signed_in=True)
    server.route("GET", "/dataprofile/", data_profile, signed_in=True)
    server.route("PATCH", "/profile/update/", update_profile, signed_in=True)
    server.route("PATCH", "/profile/progress/", update_progress, signed_in=True)
    server.route("GET", "/profile/gamestate/", game_state, signed_in=True)
    server.route("PATCH", "/profile/gamestate/", update_game_state, signed_in=True)
    server.route("POST", "/me/avatar/", avatar, signed_in=True)
    server.http.route("GET", MEDIA + "/<user_id>/<filename>", uploaded_avatar)
    server.route("POST", "/feedback/", feedback, signed_in=True)
