# servisy in a container: the Debian package built in one stage and
# installed in a slim one (see "In a container" in the README).
#
#   podman build -t servisy -f Containerfile .     (docker build works too)
#   podman run --rm -it -e TZ=Europe/Moscow servisy
FROM debian:bookworm-slim AS build
WORKDIR /src
COPY . .
# the packages a Debian package is built with, from the project's one list
RUN sh tools/deps.sh deb && make deb

FROM debian:bookworm-slim
# tzdata: the date line in the TZ the run gives (without it, UTC). The
# C.UTF-8 locale comes with the C library.
RUN apt-get update \
 && apt-get install -y --no-install-recommends tzdata \
 && rm -rf /var/lib/apt/lists/*
COPY --from=build /src/build-deb/servisy_*.deb /tmp/
RUN apt-get install -y --no-install-recommends /tmp/servisy_*.deb && rm /tmp/servisy_*.deb
ENV LANG=C.UTF-8
# The game runs as a user of its own, never root: whatever got through it
# would have no rights in the image. Named by number too, so that a
# runtime that must see a non-root user (runAsNonRoot) can.
RUN useradd --system --uid 10001 --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin servisy
USER 10001:10001
# No init: servisy is PID 1 and ends itself on Ctrl-C and SIGTERM, the
# terminal given back.
ENTRYPOINT ["/usr/games/servisy"]
