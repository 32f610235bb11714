// The region-name helper of the base services learns about places from here: this
// cabinet's identity from the authentication glue, other places from the place table.
#pragma once

void region_link_install();
