// Placeholder so the platform library has a source before its areas land.
