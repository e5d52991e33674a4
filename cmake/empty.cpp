// Placeholder for an area without sources of its own yet.
