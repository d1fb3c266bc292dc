// Placeholder so the runtime library has a source before its areas land.
