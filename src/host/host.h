#pragma once
// The stand-in host: creates a company's archives on first use, loads libvelmo.so by name and
// keeps the host's window table.
