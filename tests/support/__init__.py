"""Shared test fixtures: headless display, Kivy, a steppable clock, user data and HTTP stand-ins."""
