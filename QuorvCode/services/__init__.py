"""Server-facing services: token storage and the game-server client."""
