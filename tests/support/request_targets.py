"""Request targets as a server that reads the path once routes them: percent-decoded once, "\\"
taken for "/" (as some servers do), then the dot segments removed (RFC 3986, 5.2.4), as a WSGI
server's PATH_INFO or a proxy that merges dot segments hands it on. And the ids that such a
reading must not move off their call's endpoint, beside ids that reach it as themselves."""
from urllib.parse import unquote

# Ids the game must not send at all: a server that decodes once would route them elsewhere.
ESCAPING_IDS = ["..", ".", "a/../../x", "7/../../account/cancel", "../gameparams", "/", "a\\..\\..\\x", "\\",
                "t\x00", "t1\r\nX: y", "t\x7f", "t\x85"]
# Ids that reach their endpoint as themselves, the last one 10 KB long: among them escapes as
# text, a lone "%", ";" (which some servers take for a segment's parameters), a blank, and the
# look-alikes of "/" and "." (division slash, fullwidth solidus, fullwidth full stops).
KEPT_IDS = ["t.4", "a b", "é", "v1.2", "%2e%2e", "..%2F..%2Fx", "...", "t1?x=1#f", "桌1", "%2F", "%", "..;", " ",
            "\u2215", "a\uff0f..\uff0fx", "\uff0e\uff0e", "t.4 é" * 1706]


def without_dot_segments(path):
    """RFC 3986, 5.2.4."""
    source, output = path, ""
    while source:
        if source.startswith("../"):
            source = source[3:]
        elif source.startswith("./"):
            source = source[2:]
        elif source.startswith("/./"):
            source = source[2:]
        elif source == "/.":
            source = "/"
        elif source.startswith("/../") or source == "/..":
            source = "/" + source[4:]
            output = output[:max(output.rfind("/"), 0)]
        elif source in (".", ".."):
            source = ""
        else:
            cut = source.find("/", 1)
            cut = len(source) if cut < 0 else cut
            output, source = output + source[:cut], source[cut:]
    return output


def routed_path(request):
    """The path a server that decodes once routes a recorded stand-in request to."""
    return without_dot_segments(unquote(request.path, errors="surrogateescape").replace("\\", "/"))


def routed_paths(requests):
    return [routed_path(r) for r in requests]
