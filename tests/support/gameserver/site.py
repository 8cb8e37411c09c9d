"""The site's addresses outside the REST interface, the health check and the published
version text, and the install ping under the API. Tests change world.server_version, or
script other replies on server.http."""
from support.http_standin import Reply

from .replies import answer


def install(server):
    world = server.world

    def health(request):
        return Reply(json={"status": "ok"})

    def version(request):
        return Reply(body=world.server_version.encode("utf-8"), headers={"Content-Type": "text/plain"})

    def ping(request):
        return answer(200, status="ok")

    server.http.route("GET", "/health/", health)
    server.http.route("GET", "/version/", version)
    server.route("POST", "/ping/", ping)
