"""Quorvan: a four-seat, two-deck trick-taking card game."""
