"""The scenes tools/render_screens.py renders, one module per area of the application."""
from dataclasses import dataclass
from typing import Callable


@dataclass
class Scene:
    name: str
    show: Callable  # show(quorvan): opens what the picture shows
