"""Builders and layout checks for the show's built-in data files."""
