#pragma once

// Performs a command word and its arguments; false when the token is not a
// command ("go" sets its flags and also returns false, so the engine moves).
bool interpretCommand(const char* token, char* replyText);
