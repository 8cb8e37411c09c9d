"""Small helpers every area of the stand-in game server uses."""
from support.http_standin import Reply


def answer(status=200, /, **body):
    """A JSON reply holding `body` (which may itself hold a "status" member); 204 and 205
    carry no body at all."""
    if status in (204, 205):
        return Reply(status=status)
    return Reply(status=status, json=body)


def body_of(request):
    """The request's JSON body as a record; anything else reads as {}."""
    try:
        data = request.json()
    except ValueError:
        return {}
    return data if isinstance(data, dict) else {}
