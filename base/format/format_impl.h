// Template definitions of common::FormatString and its steps.
#pragma once
