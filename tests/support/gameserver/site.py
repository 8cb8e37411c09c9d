"""The site's addresses outside the REST interface: the health check and the published
version text. Tests change world.server_version, or script other replies on server.http."""
from support.http_standin import Reply


def install(server):
    world = server.world

    def health(request):
        return Reply(json={"status": "ok"})

    def version(request):
        return Reply(body=world.server_version.encode("utf-8"), headers={"Content-Type": "text/plain"})

    server.http.route("GET", "/health/", health)
    server.http.route("GET", "/version/", version)
