// Texts of cairo status codes and of the renderer's own status 40.
#pragma once

// cairo's text for a status up to 38, "Incompat. renderer version" for 40,
// "<unknown error status>" otherwise. Static texts, never null.
__attribute__((visibility("default"))) const char* renderer_status_to_string(int a_Status);
