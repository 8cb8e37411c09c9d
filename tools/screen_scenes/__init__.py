"""The scenes tools/render_screens.py renders, one module per area of the application."""
from dataclasses import dataclass
from typing import Callable


def single_player_table(quorvan):
    return quorvan.SinglePlayerScreen(name="single_player")


def nothing_over_the_table(quorvan):
    pass


@dataclass
class Scene:
    name: str
    show: Callable = nothing_over_the_table  # show(quorvan): opens what the picture shows
    table: Callable = single_player_table  # table(quorvan): the table screen beneath, built anew
    after: Callable = nothing_over_the_table  # after(quorvan): puts back what show changed for later scenes
