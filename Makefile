# make play: install what is missing, build, run the game on the demo content.
# make test: install what is missing, build, run every test.
JOBS ?= $(shell nproc)
GEN  := -G Ninja

.PHONY: play test build deps format clean

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/release -j $(JOBS)

# With a display the game draws through OpenGL; without one, into memory.
play: build
	cd content && VUX_DEVICE=$${VUX_DEVICE:-$$( [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && echo gl || echo memory)} \
	  ../build/release/bin/VUXKT

test: deps
	scripts/test.sh

format:
	find platform engine game plugins tools tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 \
	  | xargs -0 -r clang-format -i

clean:
	rm -rf build
